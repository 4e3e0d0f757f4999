// The table's text entries. A character is one code point; UTF-8 appears only at the edges.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app {

// Reads an optional sign, then digits up to the first other character: "12ab" gives 12, "-" gives
// 0 and "-2147483649" gives -2147483648.
int32_t DecimalToInt32(std::u32string_view chars) {
    std::size_t i = 0;
    bool negative = false;
    if (i < chars.size() && (chars[i] == U'+' || chars[i] == U'-')) negative = chars[i++] == U'-';
    // Past 2^31 the value is saturated anyway; stopping the growth there keeps it from overflowing.
    constexpr int64_t Limit = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; i < chars.size() && chars[i] >= U'0' && chars[i] <= U'9'; ++i) {
        magnitude = std::min(Limit, magnitude * 10 + (chars[i] - U'0'));
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // The limit of 2^31 is one more than the largest int32_t, so that the smallest value can be
    // reached when negated. A positive magnitude of 2^31 is brought down to 2147483647 here.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

// Lets the entries treat a null text as an empty one. The empty string is static because a
// reference to it is returned.
const std::u32string& Chars(const EptText* text) {
    static const std::u32string empty;
    return text ? text->chars : empty;
}

int32_t ClampToInt32(std::size_t value) {
    return static_cast<int32_t>(std::min<std::size_t>(value, std::numeric_limits<int32_t>::max()));
}

EptText* TextCreate(const char* utf8) { return NewText(utf8 ? utf8 : ""); }

EptText* TextCopy(const EptText* text) { return NewTextOf(Chars(text)); }

// A null value empties out; assigning a text to itself changes nothing.
void TextAssign(EptText* out, const EptText* value) {
    if (out && out != value) out->chars = Chars(value);
}

void TextAppend(EptText* inOut, const EptText* tail) {
    if (!inOut) return;
    if (inOut == tail) {
        // Appending a text to itself doubles it, "ab" becoming "abab"; the copy holds the
        // characters as they were before the append.
        const std::u32string copy = tail->chars;
        inOut->chars += copy;
    } else {
        inOut->chars += Chars(tail);
    }
}

int32_t TextLength(const EptText* text) { return ClampToInt32(Chars(text).size()); }

// Outside the text the answer is 0, the same as for a stored U+0000. The sign is tested first
// because a negative position would turn into a huge one in the cast.
uint32_t TextCharAt(const EptText* text, int32_t position) {
    const std::u32string& chars = Chars(text);
    if (position < 0 || static_cast<std::size_t>(position) >= chars.size()) return 0;
    return chars[static_cast<std::size_t>(position)];
}

// Replaces an existing character and never lengthens the text. The value is stored unchecked; one
// that is no valid code point is dealt with by EncodeUtf8 when the text is written out.
void TextSetCharAt(EptText* inOut, int32_t position, uint32_t character) {
    if (!inOut || position < 0 || static_cast<std::size_t>(position) >= inOut->chars.size()) return;
    inOut->chars[static_cast<std::size_t>(position)] = character;
}

// An empty text is found nowhere: there is no position it would name.
int32_t TextFindLast(const EptText* text, const EptText* what, int32_t* outPosition) {
    const std::u32string& needle = Chars(what);
    if (needle.empty()) return 0;
    // The last start counts, overlaps included: "aa" in "aaa" is found at 1. When nothing is
    // found, outPosition keeps its earlier value.
    const std::size_t found = Chars(text).rfind(needle);
    if (found == std::u32string::npos) return 0;
    if (outPosition) *outPosition = ClampToInt32(found);
    return 1;
}

// The part is the overlap of [start, start + length) with the text.
EptText* TextPart(const EptText* text, int32_t start, int32_t length) {
    const std::u32string& chars = Chars(text);
    const int64_t size = static_cast<int64_t>(chars.size());
    const int64_t begin = std::clamp<int64_t>(start, 0, size);
    // The sum is made in 64 bits, so a large start and length cannot overflow. For five
    // characters, start -2 and length 4 give begin 0 and end 2, so two characters; a negative
    // length gives an empty text.
    const int64_t end = std::clamp<int64_t>(int64_t{start} + length, begin, size);
    return NewTextOf(std::u32string_view(chars).substr(static_cast<std::size_t>(begin),
                                                       static_cast<std::size_t>(end - begin)));
}

int32_t TextToInt32(const EptText* text) { return DecimalToInt32(Chars(text)); }

EptText* TextFromInt32(int32_t value) { return NewText(std::to_string(value)); }

// Only whole characters go into a buffer too small for all of them, so no character is cut in
// two. A byte kept from invalid input (see DecodeUtf8) comes out as that byte.
int32_t TextToUtf8(const EptText* text, char* buffer, int32_t bufferSize) {
    // The answer is the full length in bytes without the terminator, however little was written,
    // so a call with a null buffer tells the caller to provide that many bytes plus one. For "aé",
    // 3 bytes, a buffer of 3 leaves room for 2: "a" is written with its terminator, and 3 is
    // returned.
    const std::u32string& chars = Chars(text);
    const std::string utf8 = EncodeUtf8(chars);
    if (buffer && bufferSize > 0) {
        const std::size_t room = static_cast<std::size_t>(bufferSize) - 1;
        std::size_t fits = 0;
        for (char32_t c : chars) {
            const std::size_t next = fits + EncodeUtf8(std::u32string_view(&c, 1)).size();
            if (next > room) break;
            fits = next;
        }
        std::memcpy(buffer, utf8.data(), fits);
        buffer[fits] = '\0';
    }
    return ClampToInt32(utf8.size());
}

// Compares code point by code point without normalisation; null equals an empty text.
int32_t TextEquals(const EptText* a, const EptText* b) { return Chars(a) == Chars(b) ? 1 : 0; }

}  // namespace

void InstallTexts(EptHostInterface& table) {
    table.TextCreate = GuardedEntry<TextCreate>;
    table.TextCopy = GuardedEntry<TextCopy>;
    table.TextDestroy = GuardedEntry<DestroyText>;
    table.TextAssign = GuardedEntry<TextAssign>;
    table.TextAppend = GuardedEntry<TextAppend>;
    table.TextLength = GuardedEntry<TextLength>;
    table.TextCharAt = GuardedEntry<TextCharAt>;
    table.TextSetCharAt = GuardedEntry<TextSetCharAt>;
    table.TextFindLast = GuardedEntry<TextFindLast>;
    table.TextPart = GuardedEntry<TextPart>;
    table.TextToInt32 = GuardedEntry<TextToInt32>;
    table.TextFromInt32 = GuardedEntry<TextFromInt32>;
    table.TextToUtf8 = GuardedEntry<TextToUtf8>;
    table.TextEquals = GuardedEntry<TextEquals>;
}

}  // namespace app
