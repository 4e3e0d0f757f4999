// Whole files read into memory, for the host's text formats (OBJ documents, resources, saved
// scenes); reads meet the faults of app/files/faults.h where the real fault would surface.
#pragma once

#include <string>
#include <string_view>

namespace app {

// False, with contents unchanged, when the file is not a regular file or cannot be read.
bool ReadWholeFile(const std::string& file, std::string& contents);

// Why ReadWholeFile fails for the file: "no such file", "a folder, not a file", the system's reason.
std::string UnreadableReason(const std::string& file);

}  // namespace app
