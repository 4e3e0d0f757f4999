/*
 * Converts bytes to text and back by way of 24-bit groups, three bytes or four digits each, the
 * first one highest. The encoder appends behind what the string already holds, while the decoder
 * clears its output first and stops at the first wrong digit.
 */
#include "app/formats/base64.h"

#include <cstdint>
#include <cstring>

namespace app {

namespace {

constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// strchr also matches the zero that ends Digits, so without the test for it a zero byte would pass
// as the value 64.
int DigitValue(char digit) {
    const char* found = std::strchr(Digits, digit);
    return digit != '\0' && found ? static_cast<int>(found - Digits) : -1;
}

}  // namespace

void AppendBase64(std::string& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t start = out.size();
    out.resize(start + (size + 2) / 3 * 4);
    char* to = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3, to += 4) {
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        to[0] = Digits[group >> 18];
        to[1] = Digits[group >> 12 & 63];
        to[2] = Digits[group >> 6 & 63];
        to[3] = Digits[group & 63];
    }
    // One or two bytes are left: 0x4D alone gives the digits 19 and 16, then two pads, "TQ==".
    if (i < size) {
        const bool two = i + 1 < size;
        const std::uint32_t group = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        to[0] = Digits[group >> 18];
        to[1] = Digits[group >> 12 & 63];
        to[2] = two ? Digits[group >> 6 & 63] : '=';
        to[3] = '=';
    }
}

bool DecodeBase64(std::string_view text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // A '=' in third place counts only with one in fourth: "QQ=A" has no padding and fails at
        // DigitValue, as does a '=' in an earlier group.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t group = 0;
        for (int k = 0; k < 4 - padding; ++k) {
            const int value = DigitValue(text[i + k]);
            if (value < 0) return false;
            group |= static_cast<std::uint32_t>(value) << (18 - 6 * k);
        }
        out += static_cast<char>(group >> 16);
        if (padding < 2) out += static_cast<char>(group >> 8 & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
    }
    return true;
}

}  // namespace app
