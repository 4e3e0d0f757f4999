// Whole files read into memory, for the host's text formats (OBJ documents, resources).
#pragma once

#include <string>

namespace hostapp {

// False, with contents unchanged, when the file is not a regular file or cannot be read.
bool ReadWholeFile(const std::string& file, std::string& contents);

}  // namespace hostapp
