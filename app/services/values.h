// The host's side of texts and paths: what a handle holds, and the conversions the rest of the
// host uses to read and fill the handles it shares with the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_api.h"

// A text is a sequence of Unicode code points; UTF-8 only at the edges (see DecodeUtf8 for bytes
// that are not UTF-8).
struct EptText_ {
    std::u32string chars;
};

// A path is a POSIX file name in UTF-8 bytes.
struct EptPath_ {
    std::string name;
};

namespace app {

// Every byte that is not part of valid UTF-8 decodes to a code point of its own (U+DC80 to U+DCFF)
// that encodes back to the same byte, so any byte string survives the way there and back. Other
// code points that are no Unicode scalar values encode as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view chars);

// Reading a handle; null reads as empty.
std::string TextString(const EptText* text);
std::string PathString(const EptPath* path);

// The suffix of a path's last component as the path entries see it (a leading dot marks a hidden
// name, not a suffix); nullopt when it has none.
std::optional<std::string> PathSuffix(std::string_view path);

// Filling a handle the caller owns; null is ignored.
void SetText(EptText* out, std::string_view utf8);
void SetPath(EptPath* out, std::string_view name);

// New handles, counted as the module's until it destroys them (see LiveTextHandles). Null only when
// memory is short.
EptText* NewText(std::string_view utf8);
EptPath* NewPath(std::string_view name);
EptText* NewTextOf(std::u32string_view chars);

// What the table's TextDestroy and PathDestroy do; null is ignored.
void DestroyText(EptText* text);
void DestroyPath(EptPath* path);

// The rules of the table's text and path entries, for host code that reads names as the module does.
// TextToInt32: optional sign and leading digits; anything else ends the number; no digits give 0;
// beyond the 32-bit range the value saturates.
int32_t DecimalToInt32(std::u32string_view chars);
// Where the suffix of a last component starts (at its last "."), or npos when it has none.
std::size_t SuffixDot(std::string_view last);

// Handles made by NewText/NewPath (and the table's creating entries) and not yet destroyed, since
// the last ForgetLiveHandles. The leak report lists them beside the module's memory blocks.
std::size_t LiveTextHandles();
std::size_t LivePathHandles();

// A fresh scenario counts from zero; handles made before stay valid and may still be destroyed.
void ForgetLiveHandles();

}  // namespace app
