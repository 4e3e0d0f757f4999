// Folder listings for the module: the entries of one folder, sorted by name, read at each start.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace app {

struct FolderEntry {
    std::string name;
    bool isFolder;  // a link to a folder counts as one, the way the user sees it
};

// The entries of folder as the module's listings give them: by name (byte order), no "." or "..".
// False, with entries empty, when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// Listings opened and not yet closed since the last ResetFolders, for the leak report.
std::size_t LiveFolderLists();

}  // namespace app
