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
    std::uint32_t scenario = 0;  // the count of ForgetLiveHandles when it was made
};

// A path is a POSIX file name in UTF-8 bytes.
struct EptPath_ {
    std::string name;
    std::uint32_t scenario = 0;
};

namespace app {

// Decodes UTF-8; a byte that is no part of valid UTF-8 becomes one of U+DC80 to U+DCFF.
std::u32string DecodeUtf8(std::string_view utf8);
// Encodes as UTF-8; U+DC80 to U+DCFF give their byte back, other non-scalar values U+FFFD.
std::string EncodeUtf8(std::u32string_view chars);

// Reading a handle; null reads as empty.
std::string TextString(const EptText* text);
std::string PathString(const EptPath* path);
// The same without a copy, valid while the handle is.
const std::string& PathName(const EptPath* path);

// The suffix of a path's last component as the path entries see it; nullopt when it has none.
// A leading dot marks a hidden name, not a suffix.
std::optional<std::string> PathSuffix(std::string_view path);

// Filling a handle the caller owns; null is ignored.
void SetText(EptText* out, std::string_view utf8);
void SetPath(EptPath* out, std::string_view name);

// New handles, counted as the module's until it destroys them (see LiveTextHandles).
// Null only when memory is short.
EptText* NewText(std::string_view utf8);
EptPath* NewPath(std::string_view name);
EptText* NewTextOf(std::u32string_view chars);

// What the table's TextDestroy and PathDestroy do; null is ignored.
void DestroyText(EptText* text);
void DestroyPath(EptPath* path);

// TextToInt32's rule, for host code that reads names as the module does: optional sign, digits.
// Anything else ends the number; no digits give 0; beyond the 32-bit range the value saturates.
int32_t DecimalToInt32(std::u32string_view chars);
// Where the suffix of a last component starts (at its last "."), or npos when it has none.
std::size_t SuffixDot(std::string_view last);

// Handles made by NewText/NewPath or the table's entries and not destroyed since ForgetLiveHandles.
std::size_t LiveTextHandles();
std::size_t LivePathHandles();

// A fresh scenario counts from zero; handles made before stay valid and may still be destroyed.
void ForgetLiveHandles();

}  // namespace app
