// Paths made full from the working folder, as a chooser answers them.
#pragma once

#include <string>

namespace app {

// path from the working folder, lexically normal ("." and ".." taken out by their names).
// The path as given when the working folder cannot be told (it was removed); never throws.
std::string AbsolutePath(const std::string& path) noexcept;

}  // namespace app
