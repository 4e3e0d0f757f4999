// Folder listings for the module: the entries of one folder, sorted by name, read at each start.
#pragma once

#include <cstddef>

namespace hostapp {

// Listings opened and not yet closed since the last ResetFolders, for the leak report.
std::size_t LiveFolderLists();

}  // namespace hostapp
