// Texts as the module sees them (host::Text over the table) and at the table's own edges.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app/services/table.h"
#include "app/services/values.h"
#include "host/text.h"
#include "tests/support/host_fixture.h"

namespace {

using host::Text;

// Checks the text service through host::Text, the module's wrapper over the host's function table,
// and calls the table directly for null handles, caller's buffers and handle counts. Texts are
// made from UTF-8 bytes, while lengths and positions are in characters. Bytes that are not valid
// UTF-8 are kept as special code points, so that encoding gives the same bytes back. Most tests
// loop over cases with exact results, concentrating on the ends of the text and the limits of
// int32_t.
const EptHostInterface& Table() { return *app::HostInterface(); }

// Reads the text through app::TextString instead of the table's TextToUtf8, so the rules for a
// caller's buffer, tested further down, do not affect the other tests.
std::string Utf8(const Text& text) { return app::TextString(text.Handle()); }

class TextTest : public HostTest {};

TEST_F(TextTest, LengthAndCharactersCountCodePoints) {
    struct Case {
        const char* utf8;
        int32_t length;
        uint32_t first;
        uint32_t last;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"abc", 3, U'a', U'c'},
        {"\xC3\xA4x", 2, 0xE4, U'x'},                     // two-byte character
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2, 0x65E5, 0x672C},  // three-byte characters
        {"\xF0\x9F\x98\x80_", 2, 0x1F600, U'_'},          // four-byte character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const Text text(c.utf8);
        EXPECT_EQ(text.Length(), c.length);
        EXPECT_EQ(text.CharAt(0), c.first);
        // For the empty text this asks for position -1, so the expected value falls back to 0, the
        // answer for any position outside the text.
        EXPECT_EQ(text.CharAt(c.length - 1), c.length ? c.last : 0u);
        EXPECT_EQ(text.CharAt(c.length), 0u);
        EXPECT_EQ(text.CharAt(-1), 0u);
        EXPECT_EQ(Utf8(text), c.utf8);
    }
}

// File names are bytes: a text made from any of them gives the same bytes back, one character for
// each byte that is not part of valid UTF-8.
TEST_F(TextTest, InvalidUtf8KeepsEachBadByteAsACharacterOfItsOwn) {
    struct Case {
        const char* utf8;
        std::u32string chars;
    };
    // A bad byte b becomes the code point 0xDC00 + b, so 0xFF is kept as U+DCFF. That range holds
    // surrogates, which valid UTF-8 cannot produce, so kept bytes cannot be confused with real
    // characters. The first literals are split because the b that follows would otherwise be read
    // as another hex digit.
    const Case cases[] = {
        {"a\xFF"
         "b",
         U"a\xDCFF"
         "b"},
        {"\xC0\xAF", U"\xDCC0\xDCAF"},                      // overlong "/"
        {"\xED\xA0\x80", U"\xDCED\xDCA0\xDC80"},            // a surrogate
        {"x\xE6\x97", U"x\xDCE6\xDC97"},                    // cut short at the end
        {"\xF4\x90\x80\x80", U"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
        {"caf\xE9 \xC3\xA4", U"caf\xDCE9 \u00E4"},          // Latin-1 beside UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(app::DecodeUtf8(c.utf8), c.chars);
        EXPECT_EQ(app::EncodeUtf8(c.chars), c.utf8);
        const Text text(c.utf8);
        EXPECT_EQ(text.Length(), static_cast<int32_t>(c.chars.size()));
        EXPECT_EQ(Utf8(text), c.utf8);
    }
    // Every byte value, in every position a lead or continuation byte could take.
    std::string all;
    // Each value stands once after an a, or at the very start, and once after the lead byte 0xC3.
    // With 0xA4 the second place forms a valid character; with 0x41 it leaves 0xC3 as a bad byte
    // by itself.
    for (int b = 0; b < 256; ++b) all += {static_cast<char>(b), '\xC3', static_cast<char>(b), 'a'};
    EXPECT_EQ(app::EncodeUtf8(app::DecodeUtf8(all)), all);
    // Code points that are no characters and were not made from a byte still encode as U+FFFD.
    EXPECT_EQ(app::EncodeUtf8(U"\xD800\xDC7F\xDD00"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(TextTest, SetCharAtReplacesOneCharacterAndIgnoresOutside) {
    Text text("a/\xC3\xA4:b");  // a / ä : b
    text.SetCharAt(1, U'_');
    // The new character takes three bytes of UTF-8 where the old one took two; the positions after
    // it must not move.
    text.SetCharAt(2, 0x65E5);
    text.SetCharAt(3, U'_');
    // Position 5 equals the length. Writing there neither appends nor fails, and the length stays
    // 5.
    text.SetCharAt(5, U'!');
    text.SetCharAt(-1, U'!');
    EXPECT_EQ(Utf8(text), "a_\xE6\x97\xA5_b");
    EXPECT_EQ(text.Length(), 5);
}

TEST_F(TextTest, FindLastSearchesTheWholeTextFromItsEnd) {
    struct Case {
        const char* text;
        const char* what;
        bool found;
        int32_t position;
    };
    // The position is where the last match starts: in walk_00_12 the second underscore is at 7,
    // and aa is found in aaa at 1 although that overlaps an earlier match. Empty search text
    // counts as not found.
    const Case cases[] = {
        {"walk_00_12", "_", true, 7},
        {"aaa", "aa", true, 1},
        {"_abc", "_", true, 0},
        {"abc", "abc", true, 0},
        {"\xE6\x97\xA5\xE6\x9C\xAC_12", "_", true, 2},  // positions in characters, not bytes
        {"abc", "x", false, -5},
        {"ab", "abc", false, -5},
        {"abc", "", false, -5},
        {"", "a", false, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.what);
        // The starting value -5 is no possible result, so finding it again shows that a failed
        // search leaves the caller's variable alone.
        int32_t position = -5;
        EXPECT_EQ(Text(c.text).FindLast(Text(c.what), position), c.found);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(TextTest, PartIsClippedToTheText) {
    struct Case {
        int32_t start;
        int32_t length;
        const char* part;
    };
    // The range is cut to the text, not moved: start -2 with length 4 covers -2 up to 2, which
    // leaves ab. INT32_MAX + INT32_MAX does not fit in 32 bits, so the end has to be worked out
    // without overflow. Start INT32_MIN with length INT32_MAX ends at -1, before the text begins.
    const Case cases[] = {
        {0, 6, "abcdef"},
        {1, 3, "bcd"},
        {4, 10, "ef"},
        {-2, 4, "ab"},
        {6, 1, ""},
        {2, 0, ""},
        {2, -1, ""},
        {INT32_MAX, INT32_MAX, ""},
        {INT32_MIN, INT32_MAX, ""},
        {-1, INT32_MAX, "abcdef"},
    };
    const Text text("abcdef");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
        EXPECT_EQ(Utf8(text.Part(c.start, c.length)), c.part);
    }
    EXPECT_EQ(Utf8(Text("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E").Part(1, 1)), "\xE6\x9C\xAC");
}

TEST_F(TextTest, ToInt32ReadsSignAndLeadingDigitsAndSaturates) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reading stops at the first character that is no digit and keeps what it has, so 12_3 gives
    // 12. One sign is accepted and leading blanks are not skipped. Values past either limit stay
    // at that limit instead of wrapping.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"007", 7},
        {"12abc", 12},
        {"12_3", 12},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"--5", 0},
        {" 5", 0},
        {"\xD9\xA3", 0},  // a digit of another script is no decimal digit here
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(c.text).ToInt32(), c.value);
    }
}

TEST_F(TextTest, FromInt32GivesDecimalThatReadsBack) {
    // INT32_MIN is the delicate value: its magnitude, 2147483648, does not fit in int32_t, so
    // neither direction may simply negate it.
    for (int32_t value : {0, 7, -1, 2000000000, INT32_MAX, INT32_MIN}) {
        const Text text = Text::FromInt32(value);
        EXPECT_EQ(Utf8(text), std::to_string(value));
        EXPECT_EQ(text.ToInt32(), value);
    }
}

TEST_F(TextTest, AppendCopyAndEquals) {
    Text text("Cube");
    text += Text("_\xC3\xA4");
    EXPECT_EQ(Utf8(text), "Cube_\xC3\xA4");
    EXPECT_EQ(text.Length(), 6);
    text += text;  // the tail is the text itself
    EXPECT_EQ(Utf8(text),
              "Cube_\xC3\xA4"
              "Cube_\xC3\xA4");

    Text copy(text);
    EXPECT_TRUE(copy == text);
    copy.SetCharAt(0, U'c');
    EXPECT_FALSE(copy == text);  // a copy is a text of its own
    EXPECT_EQ(Utf8(text + Text("!")), Utf8(text) + "!");
}

TEST_F(TextTest, NullHandlesActAsEmpty) {
    const EptHostInterface& table = Table();
    EXPECT_EQ(table.TextLength(nullptr), 0);
    EXPECT_EQ(table.TextCharAt(nullptr, 0), 0u);
    EXPECT_EQ(table.TextToInt32(nullptr), 0);
    Text empty;
    EXPECT_NE(table.TextEquals(nullptr, empty.Handle()), 0);

    Text text("abc");
    // Appending null adds nothing, and appending to null is ignored; the text is still abc after
    // both. Assigning null, below, does empty it.
    table.TextAppend(text.Handle(), nullptr);
    table.TextAppend(nullptr, text.Handle());
    table.TextSetCharAt(nullptr, 0, U'x');
    EXPECT_EQ(Utf8(text), "abc");
    table.TextAssign(text.Handle(), nullptr);
    EXPECT_TRUE(text.IsEmpty());

    // TextCreate and TextCopy return a real, empty text for null input. Adopt takes ownership, so
    // the handles are released with the wrappers.
    Text made = Text::Adopt(table.TextCreate(nullptr));
    EXPECT_TRUE(made.IsEmpty());
    Text copied = Text::Adopt(table.TextCopy(nullptr));
    EXPECT_TRUE(copied.IsEmpty());
    table.TextDestroy(nullptr);
}

TEST_F(TextTest, ToUtf8ReportsBytesNeededAndCutsOnlyBetweenCharacters) {
    const Text text(
        "a\xC3\xA4"
        "b");  // 4 bytes
    const EptHostInterface& table = Table();
    char buffer[8];
    struct Case {
        int32_t size;
        const char* written;
    };
    // The size includes the closing zero, so 4 bytes of text need a buffer of 5. Size 4 leaves
    // room for 3 bytes, an a and the two of the next character. Size 3 leaves room for 2, which
    // would split that character, so only the a is written. The return value is 4 in each case,
    // whatever was written.
    const Case cases[] = {{8,
                           "a\xC3\xA4"
                           "b"},
                          {5,
                           "a\xC3\xA4"
                           "b"},
                          {4, "a\xC3\xA4"},
                          {3, "a"},
                          {2, "a"},
                          {1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The filler makes a missing closing zero visible and, for size 0 below, shows that the
        // buffer was not touched.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(table.TextToUtf8(text.Handle(), buffer, c.size), 4);
        EXPECT_STREQ(buffer, c.written);
    }
    // A kept byte is one character of one byte, wherever it stands.
    const Text kept("\xC3\xA4\xA4\xE9");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(table.TextToUtf8(kept.Handle(), buffer, 4), 4);
    EXPECT_STREQ(buffer, "\xC3\xA4\xA4");
    std::memset(buffer, '#', sizeof buffer);
    // With size 0 there is no room even for the closing zero, and with a null buffer nowhere to
    // write. Both calls still report the bytes needed, so a caller can ask for the size first.
    EXPECT_EQ(table.TextToUtf8(text.Handle(), buffer, 0), 4);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(table.TextToUtf8(text.Handle(), nullptr, 8), 4);
}

TEST_F(TextTest, HandlesMadeForTheModuleAreCountedUntilDestroyed) {
    const EptHostInterface& table = Table();
    EptText* made = table.TextCreate("a");
    EptText* copy = table.TextCopy(made);
    EptText* part = table.TextPart(made, 0, 1);
    // A copy and a part are handles of their own, so each needs its own TextDestroy. Destroying
    // the original first must leave the other two valid.
    EXPECT_EQ(app::LiveTextHandles(), 3u);
    table.TextDestroy(made);
    table.TextDestroy(copy);
    table.TextDestroy(part);
    EXPECT_EQ(app::LiveTextHandles(), 0u);
}

}  // namespace
