/*
 * Decodes, checks and encodes UTF-8. Sequence does the strict work on one code point, and IsValid
 * walks a text by the lengths it returns. Append goes the other way and does not check its input.
 */
#include "app/formats/utf8.h"

#include <cstdint>

namespace app::utf8 {

std::size_t Sequence(std::string_view bytes, char32_t& out) {
    if (bytes.empty()) return 0;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    // 0x80 to 0xC1 are continuations or leads of overlong pairs; past 0xF4 lies past U+10FFFF.
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || bytes.size() < length) return 0;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(bytes[k]);
        // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
        const uint8_t low = k > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = k > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (next < low || next > high) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Stored only after every byte has passed, which keeps out untouched on failure.
    out = c;
    return length;
}

bool IsValid(std::string_view text) {
    char32_t ignored;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        length = Sequence(text.substr(at), ignored);
        // A length of 0 must end the loop, as at would no longer advance.
        if (length == 0) return false;
    }
    return true;
}

void Append(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace app::utf8
