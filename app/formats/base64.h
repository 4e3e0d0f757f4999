// Base64 (RFC 4648, with padding), for binary data carried inside text: the pages of `ept view`, the
// points of saved scenes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// Appends the encoding of `size` bytes at `data` to `out`.
void AppendBase64(std::string& out, const void* data, std::size_t size);

inline std::string Base64(std::string_view bytes) {
    std::string out;
    AppendBase64(out, bytes.data(), bytes.size());
    return out;
}

// Decodes text strictly: whole groups of four digits of the standard alphabet, padding only at the end.
// False, with out unspecified, for any other text.
bool DecodeBase64(std::string_view text, std::string& out);

}  // namespace app
