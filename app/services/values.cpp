#include "app/services/values.h"

#include <cstdint>
#include <memory>
#include <new>

#include "app/formats/utf8.h"

namespace app {

namespace {

constexpr char32_t Replacement = 0xFFFD;
// A byte that is no part of valid UTF-8 becomes a code point of its own, a lone low surrogate that
// no valid UTF-8 decodes to, and goes back to the same byte: file names are bytes, and a folder
// whose name is not UTF-8 must still be found after its path went through a text.
constexpr char32_t ByteEscape = 0xDC00;

char32_t EscapedByte(unsigned char byte) { return ByteEscape + byte; }
bool IsEscapedByte(char32_t c) { return c >= ByteEscape + 0x80 && c <= ByteEscape + 0xFF; }

// The handles of the current scenario, counted; each handle knows the scenario it was made in, so
// that one made before a reset can still be destroyed without driving the count below zero. A
// counter, not a set of handles: a playback step makes and destroys a dozen.
std::uint32_t& Scenario() {
    static std::uint32_t scenario = 0;
    return scenario;
}
std::size_t& LiveTexts() {
    static std::size_t live = 0;
    return live;
}
std::size_t& LivePaths() {
    static std::size_t live = 0;
    return live;
}

// A new handle of the kind, filled and counted in live; null when memory is short.
template <class Handle, class Fill>
Handle* NewCounted(std::size_t& live, Fill fill) {
    std::unique_ptr<Handle> handle(new (std::nothrow) Handle);
    if (!handle) return nullptr;
    fill(*handle);
    handle->scenario = Scenario();
    ++live;
    return handle.release();
}

template <class Handle>
void DestroyCounted(std::size_t& live, Handle* handle) {
    if (!handle) return;
    if (handle->scenario == Scenario()) --live;
    delete handle;
}

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string chars;
    chars.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = utf8::Sequence(utf8.substr(i), c);
        // Overlong forms and surrogates are as invalid as stray bytes: each of their bytes is kept.
        chars.push_back(length ? c : EscapedByte(static_cast<unsigned char>(utf8[i])));
        i += length ? length : 1;
    }
    return chars;
}

std::string EncodeUtf8(std::u32string_view chars) {
    std::string utf8;
    utf8.reserve(chars.size());
    for (char32_t c : chars) {
        if (IsEscapedByte(c))
            utf8.push_back(static_cast<char>(c - ByteEscape));
        else
            utf8::Append(IsScalarValue(c) ? c : Replacement, utf8);
    }
    return utf8;
}

std::string TextString(const EptText* text) { return text ? EncodeUtf8(text->chars) : std::string(); }

std::string PathString(const EptPath* path) { return PathName(path); }

const std::string& PathName(const EptPath* path) {
    static const std::string empty;
    return path ? path->name : empty;
}

void SetText(EptText* out, std::string_view utf8) {
    if (out) out->chars = DecodeUtf8(utf8);
}

void SetPath(EptPath* out, std::string_view name) {
    if (out) out->name.assign(name);
}

EptText* NewTextOf(std::u32string_view chars) {
    return NewCounted<EptText_>(LiveTexts(), [&](EptText_& text) { text.chars.assign(chars); });
}

EptText* NewText(std::string_view utf8) { return NewTextOf(DecodeUtf8(utf8)); }

EptPath* NewPath(std::string_view name) {
    return NewCounted<EptPath_>(LivePaths(), [&](EptPath_& path) { path.name.assign(name); });
}

void DestroyText(EptText* text) { DestroyCounted(LiveTexts(), text); }

void DestroyPath(EptPath* path) { DestroyCounted(LivePaths(), path); }

std::size_t LiveTextHandles() { return LiveTexts(); }

std::size_t LivePathHandles() { return LivePaths(); }

void ForgetLiveHandles() {
    ++Scenario();
    LiveTexts() = 0;
    LivePaths() = 0;
}

}  // namespace app
