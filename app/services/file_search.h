// Finding a file the module names by its last component, around the document that refers to it.
#pragma once

#include <string>
#include <string_view>

namespace app {

// How many folder levels below the document's own the search goes.
inline constexpr int SearchDepth = 4;

// The first regular file named fileName in the document's folder, then its sub-folders breadth first.
// A level is searched by name, down to SearchDepth levels, never through a symbolic link to a folder.
// "" when not found, or when documentPath is empty.
std::string LocateBeside(std::string_view documentPath, std::string_view fileName);

// How many files the module's search has found for it so far, each one sending its track to the
// file's folder: a job that counts more after its work played frames from elsewhere than asked.
std::size_t SearchFinds();

}  // namespace app
