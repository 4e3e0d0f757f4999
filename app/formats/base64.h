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

// Decodes text strictly, as above, into the `size` bytes at out.
// False, with out unspecified, for any other text and for the encoding of another number of bytes.
bool DecodeBase64(std::string_view text, void* out, std::size_t size);

}  // namespace app
