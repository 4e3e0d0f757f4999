// The one UTF-8 reading of the host: the edges of every range a sequence may take, and the forms
// just past them that it refuses.
#include <gtest/gtest.h>

#include <string>

#include "app/formats/utf8.h"

namespace {

TEST(Utf8Test, SequencesAtTheEdgesOfTheirRanges) {
    struct Case {
        const char* bytes;
        std::size_t length;  // of the sequence at the start; 0: none valid there
        char32_t c;
    } cases[] = {
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC3\xA4rest", 2, 0xE4},
        {"\x80", 0, 0},              // a continuation without its lead
        {"\xC1\xBF", 0, 0},          // overlong U+007F
        {"\xE0\x9F\xBF", 0, 0},      // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong U+FFFF
        {"\xED\xA0\x80", 0, 0},      // the first surrogate
        {"\xED\xBF\xBF", 0, 0},      // the last surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // U+110000
        {"\xF5\x80\x80\x80", 0, 0},  // a lead past U+10FFFF
        {"\xE2\x82", 0, 0},          // cut short
        {"\xE2\x28\xA1", 0, 0},      // a continuation that is none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        char32_t read = 0;
        EXPECT_EQ(app::utf8::Sequence(c.bytes, read), c.length);
        if (c.length == 0) continue;
        EXPECT_EQ(read, c.c);
        std::string written;
        app::utf8::Append(c.c, written);
        EXPECT_EQ(written, std::string(c.bytes, c.length));
    }
}

TEST(Utf8Test, ATextIsValidOnlyWhenEverySequenceIs) {
    EXPECT_TRUE(app::utf8::IsValid(""));
    EXPECT_TRUE(app::utf8::IsValid("f\xC3\xB6lder \xF0\x9F\x98\x80"));
    EXPECT_FALSE(app::utf8::IsValid("f\xF6lder"));           // Latin-1
    EXPECT_FALSE(app::utf8::IsValid("folder\xF0\x9F\x98"));  // cut short at the end
    EXPECT_FALSE(
        app::utf8::IsValid(std::string("a\xED\xA0\x80"
                                       "b")));
}

}  // namespace
