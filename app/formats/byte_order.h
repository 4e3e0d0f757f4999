// 32-bit values as bytes in a file's byte order: the one packer of every binary format here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace app {

enum class ByteOrder { Little, Big };

namespace byte_order_detail {
constexpr bool Swaps(ByteOrder order) {
    return (order == ByteOrder::Little) != (std::endian::native == std::endian::little);
}
}  // namespace byte_order_detail

// The value of the four bytes at bytes.
inline uint32_t Load32(const unsigned char* bytes, ByteOrder order) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return byte_order_detail::Swaps(order) ? __builtin_bswap32(value) : value;
}
inline int32_t LoadInt32(const unsigned char* bytes, ByteOrder order) {
    return static_cast<int32_t>(Load32(bytes, order));
}
inline float LoadFloat(const unsigned char* bytes, ByteOrder order) {
    return std::bit_cast<float>(Load32(bytes, order));
}

// The value as four bytes at bytes.
inline void Store32(unsigned char* bytes, uint32_t value, ByteOrder order) {
    if (byte_order_detail::Swaps(order)) value = __builtin_bswap32(value);
    std::memcpy(bytes, &value, 4);
}

// The value as four bytes at the end of bytes.
inline void Append32(std::string& bytes, uint32_t value, ByteOrder order) {
    unsigned char packed[4];
    Store32(packed, value, order);
    bytes.append(reinterpret_cast<const char*>(packed), 4);
}
inline void AppendInt32(std::string& bytes, int32_t value, ByteOrder order) {
    Append32(bytes, static_cast<uint32_t>(value), order);
}
inline void AppendFloat(std::string& bytes, float value, ByteOrder order) {
    Append32(bytes, std::bit_cast<uint32_t>(value), order);
}

// count values of 4 bytes each (int32_t, uint32_t or float) as bytes in order.
template <typename Value>
std::string PackedBytes(const Value* values, std::size_t count, ByteOrder order) {
    static_assert(sizeof(Value) == 4);
    std::string bytes(count * 4, '\0');
    if (count == 0) return bytes;
    std::memcpy(bytes.data(), values, bytes.size());
    if (byte_order_detail::Swaps(order)) {
        auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
        for (std::size_t i = 0; i < count; ++i) {
            uint32_t value;
            std::memcpy(&value, raw + 4 * i, 4);
            value = __builtin_bswap32(value);
            std::memcpy(raw + 4 * i, &value, 4);
        }
    }
    return bytes;
}

}  // namespace app
