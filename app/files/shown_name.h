// Names in the lines the host prints: a name holding a line break or another control character
// would break its line or hide what follows, so it is shown quoted with such characters written out.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The name as it is, or Quoted(name) when it holds a control character.
std::string ShownName(std::string_view name);

// The name in double quotes, with NUL, "\n", "\r", "\t", other control characters, "\"" and "\\"
// written out.
std::string Quoted(std::string_view name);

}  // namespace app
