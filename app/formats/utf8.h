// UTF-8, strict as a JSON text or a file name shown to a person needs it: no overlong forms, no
// surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app::utf8 {

// The length of the valid sequence that starts bytes, with its code point in out.
// 0, with out untouched, when bytes is empty or starts with no valid sequence.
std::size_t Sequence(std::string_view bytes, char32_t& out);

// True when all of text is valid UTF-8.
bool IsValid(std::string_view text);

// Appends the encoding of c, which must be a Unicode scalar value.
void Append(char32_t c, std::string& out);

}  // namespace app::utf8
