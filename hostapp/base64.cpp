/*
 * Encodes bytes as Base64 directly into the grown end of a string. Full groups of three bytes
 * become four characters, then a rest of one or two bytes is padded with "=".
 */
#include "hostapp/base64.h"

#include <cstdint>

namespace hostapp {

void AppendBase64(std::string& out, const void* data, std::size_t size) {
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t start = out.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. Growing may move the
    // string's storage, so data must not point into out.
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
    if (i < size) {
        const bool two = i + 1 < size;
        // Missing bytes count as zero bits: the single byte 0x4D gives the digits 19 and 16, hence
        // "TQ==".
        const std::uint32_t group = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        to[0] = Digits[group >> 18];
        to[1] = Digits[group >> 12 & 63];
        to[2] = two ? Digits[group >> 6 & 63] : '=';
        to[3] = '=';
    }
}

}  // namespace hostapp
