#include "app/services/values.h"

#include <memory>
#include <new>
#include <unordered_set>

namespace app {

namespace {

constexpr char32_t Replacement = 0xFFFD;
// A byte that is no part of valid UTF-8 becomes a code point of its own, a lone low surrogate that
// no valid UTF-8 decodes to, and goes back to the same byte: file names are bytes, and a folder
// whose name is not UTF-8 must still be found after its path went through a text.
constexpr char32_t ByteEscape = 0xDC00;

char32_t EscapedByte(unsigned char byte) { return ByteEscape + byte; }
bool IsEscapedByte(char32_t c) { return c >= ByteEscape + 0x80 && c <= ByteEscape + 0xFF; }

// The handles of the current scenario: a set rather than a counter, so that a handle made before a
// reset can still be destroyed without driving the count below zero.
std::unordered_set<const void*>& LiveTexts() {
    static std::unordered_set<const void*> live;
    return live;
}

std::unordered_set<const void*>& LivePaths() {
    static std::unordered_set<const void*> live;
    return live;
}

// A new handle of the kind, filled and counted in live; null when memory is short. A count that
// cannot grow frees the handle before the throw reaches the entry's guard.
template <class Handle, class Fill>
Handle* NewCounted(std::unordered_set<const void*>& live, Fill fill) {
    std::unique_ptr<Handle> handle(new (std::nothrow) Handle);
    if (!handle) return nullptr;
    fill(*handle);
    live.insert(handle.get());
    return handle.release();
}

template <class Handle>
void DestroyCounted(std::unordered_set<const void*>& live, Handle* handle) {
    if (!handle) return;
    live.erase(handle);
    delete handle;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string chars;
    chars.reserve(utf8.size());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            chars.push_back(lead);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        }
        bool valid = extra != 0 && size - i > extra;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if (!IsContinuation(next)) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are as invalid as stray bytes: each of their bytes is kept.
        if (valid && c >= minimum && IsScalarValue(c)) {
            chars.push_back(c);
            i += extra + 1;
        } else {
            chars.push_back(EscapedByte(lead));
            ++i;
        }
    }
    return chars;
}

std::string EncodeUtf8(std::u32string_view chars) {
    std::string utf8;
    utf8.reserve(chars.size());
    for (char32_t c : chars) {
        if (IsEscapedByte(c)) {
            utf8.push_back(static_cast<char>(c - ByteEscape));
            continue;
        }
        if (!IsScalarValue(c)) c = Replacement;
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

std::string TextString(const EptText* text) { return text ? EncodeUtf8(text->chars) : std::string(); }

std::string PathString(const EptPath* path) { return path ? path->name : std::string(); }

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

std::size_t LiveTextHandles() { return LiveTexts().size(); }

std::size_t LivePathHandles() { return LivePaths().size(); }

void ForgetLiveHandles() {
    LiveTexts().clear();
    LivePaths().clear();
}

}  // namespace app
