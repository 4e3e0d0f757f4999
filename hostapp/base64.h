// Base64 (RFC 4648, with padding), for binary data carried inside text: the pages of `ept view`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostapp {

// Appends the encoding of `size` bytes at `data` to `out`.
void AppendBase64(std::string& out, const void* data, std::size_t size);

inline std::string Base64(std::string_view bytes) {
    std::string out;
    AppendBase64(out, bytes.data(), bytes.size());
    return out;
}

}  // namespace hostapp
