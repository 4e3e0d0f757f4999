// Finding a file the module names by its last component, around the document that refers to it.
#pragma once

#include <string>
#include <string_view>

namespace app {

// How many folder levels below the document's own the search goes.
inline constexpr int SearchDepth = 4;

// The document's folder first, then its sub-folders breadth first (by name within a level), down to
// SearchDepth levels, never through a symbolic link to a folder. The first folder holding a regular
// file of that last component wins. "" when not found, or when the document path is empty.
std::string LocateBeside(std::string_view documentPath, std::string_view fileName);

}  // namespace app
