/*
 * Turns bytes into Base64 text and back, three bytes to four digits at a time, with a shorter last
 * group handled apart. Encoding looks digits up in Digits, decoding in the reverse table built
 * from it at compile time. The string decoder works out the size from the length and padding, then
 * leaves all checking of digits to the decoder into a buffer.
 */
#include "app/formats/base64.h"

#include <array>
#include <cstdint>

namespace app {

namespace {

constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of every byte as a digit; -1 for a byte that is none.
constexpr std::array<int8_t, 256> DigitValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(Digits[i])] = static_cast<int8_t>(i);
    return values;
}();

// The cast matters where char is signed: a byte such as 0xC3 would otherwise index before the
// table.
int32_t DigitValue(char digit) { return DigitValues[static_cast<unsigned char>(digit)]; }

// A digit's six bits; shifted unsigned, as a digit that is none is refused only after its group.
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

void AppendBase64(std::string& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t start = out.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters.
    out.resize(start + (size + 2) / 3 * 4);
    char* to = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3, to += 4) {
        // "Man" is 0x4D616E, whose six-bit parts 19, 22, 5 and 46 give "TWFu".
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        to[0] = Digits[group >> 18];
        to[1] = Digits[group >> 12 & 63];
        to[2] = Digits[group >> 6 & 63];
        to[3] = Digits[group & 63];
    }
    // One byte left gives two digits and "==", two give three digits and "=": "M" becomes "TQ==",
    // "Ma" becomes "TWE=".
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
    const bool padded = !text.empty() && text.back() == '=';
    // Text that is not empty has at least four characters here, so the second last exists. "TQ=="
    // has padding 2 and decodes to 4 / 4 * 3 - 2 = 1 byte.
    const std::size_t padding = padded ? 1 + (text[text.size() - 2] == '=') : 0;
    out.resize(text.size() / 4 * 3 - padding);
    return DecodeBase64(text, out.data(), out.size());
}

bool DecodeBase64(std::string_view text, void* out, std::size_t size) {
    // The first test keeps the rounding up in the second from overflowing. Sizes 1, 2 and 3 all
    // need four characters; the padding tells them apart below.
    if (size > text.max_size() / 4 || text.size() != (size + 2) / 3 * 4) return false;
    auto* to = static_cast<unsigned char*>(out);
    const char* from = text.data();
    // A digit that is none has the value -1: the or of all values is negative then.
    int32_t all = 0;
    for (std::size_t groups = size / 3; groups > 0; --groups, from += 4, to += 3) {
        const int32_t a = DigitValue(from[0]), b = DigitValue(from[1]), c = DigitValue(from[2]),
                      d = DigitValue(from[3]);
        all |= a | b | c | d;
        const uint32_t group = Bits(a) << 18 | Bits(b) << 12 | Bits(c) << 6 | Bits(d);
        to[0] = static_cast<unsigned char>(group >> 16);
        to[1] = static_cast<unsigned char>(group >> 8);
        to[2] = static_cast<unsigned char>(group);
    }
    // One test after the loop serves every whole group. "=" is no digit either, so padding before
    // the last group ends here.
    if (all < 0) return false;
    switch (size % 3) {
        case 1: {
            const int32_t a = DigitValue(from[0]), b = DigitValue(from[1]);
            if ((a | b) < 0 || from[2] != '=' || from[3] != '=') return false;
            to[0] = static_cast<unsigned char>((Bits(a) << 18 | Bits(b) << 12) >> 16);
            break;
        }
        case 2: {
            const int32_t a = DigitValue(from[0]), b = DigitValue(from[1]), c = DigitValue(from[2]);
            if ((a | b | c) < 0 || from[3] != '=') return false;
            const uint32_t group = Bits(a) << 18 | Bits(b) << 12 | Bits(c) << 6;
            to[0] = static_cast<unsigned char>(group >> 16);
            to[1] = static_cast<unsigned char>(group >> 8);
            break;
        }
        default: break;
    }
    return true;
}

}  // namespace app
