// Base64 both ways: every length of tail, and the texts the strict decoder refuses.
#include <gtest/gtest.h>

#include "app/formats/base64.h"

namespace {

TEST(Base64Test, DecodesWhatItEncodes) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Lengths 1, 4 and 256 end in two padding signs, 2 and 5 in one, 0 and 3 in none.
    for (std::size_t length : {0, 1, 2, 3, 4, 5, 256}) {
        std::string decoded;
        ASSERT_TRUE(app::DecodeBase64(app::Base64(bytes.substr(0, length)), decoded)) << length;
        EXPECT_EQ(decoded, bytes.substr(0, length));
    }
    std::string decoded;
    // A round trip would also pass if both directions shared one mistake; this fixed text would
    // not: Zm9v is foo and Yg== is b.
    ASSERT_TRUE(app::DecodeBase64("Zm9vYg==", decoded));
    EXPECT_EQ(decoded, "foob");
}

TEST(Base64Test, RefusesAnythingButWholePaddedGroups) {
    for (const char* text : {"Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm9*", "Zm9v\n", "Zm-v"}) {
        std::string decoded;
        EXPECT_FALSE(app::DecodeBase64(text, decoded)) << text;
    }
}

TEST(Base64Test, DecodesIntoABufferOfExactlyTheEncodedSize) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    for (std::size_t length : {0, 1, 2, 3, 4, 5, 6, 299}) {
        SCOPED_TRACE(length);
        const std::string text = app::Base64(bytes.substr(0, length));
        // The extra byte is a guard, and it leaves real room for the length + 1 asked for below,
        // so that refusal is about the size alone.
        std::string decoded(length + 1, '\x55');
        ASSERT_TRUE(app::DecodeBase64(text, decoded.data(), length));
        EXPECT_EQ(decoded.substr(0, length), bytes.substr(0, length));
        EXPECT_EQ(decoded[length], '\x55') << "nothing written past the size";
        EXPECT_FALSE(app::DecodeBase64(text, decoded.data(), length + 1));
        // At length 0 the subtraction would wrap round to the largest size_t.
        if (length > 0) {
            EXPECT_FALSE(app::DecodeBase64(text, decoded.data(), length - 1));
        }
    }
    char out[3];
    for (const char* text : {"Zg=", "Z===", "====", "Zm9*", "Zm-v", "Zm9\xff", "Zm\0v"}) {
        // A view of 4 takes in the terminating NUL of "Zg=" and reads on past the NUL inside
        // "Zm\0v". One group decodes to 3, 2 or 1 bytes, so these sizes leave no fitting one
        // untried.
        EXPECT_FALSE(app::DecodeBase64(std::string_view(text, 4), out, 3)) << text;
        EXPECT_FALSE(app::DecodeBase64(std::string_view(text, 4), out, 2)) << text;
        EXPECT_FALSE(app::DecodeBase64(std::string_view(text, 4), out, 1)) << text;
    }
}

}  // namespace
