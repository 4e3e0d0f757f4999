// Whole files read into memory and written from it, for the host's text formats (OBJ documents,
// resources, saved scenes, frames). Every one meets the faults of hostapp/faults.h where the real
// fault would surface.
#pragma once

#include <string>
#include <string_view>

namespace hostapp {

// False, with contents unchanged, when the file is not a regular file or cannot be read.
bool ReadWholeFile(const std::string& file, std::string& contents);

// Why ReadWholeFile fails for the file: "no such file", "a folder, not a file", the system's reason.
std::string UnreadableReason(const std::string& file);

// Writes the bytes under a hidden temporary name beside the target (hostapp/partial_files.h), makes
// them reach the disk, and renames the temporary over the target, so that the target holds either
// its old bytes or all the new ones; the replaced file's permissions stay. A device or a pipe is
// written in place. False, with the system's reason and no temporary left, when any step fails.
bool ReplaceWholeFile(const std::string& file, std::string_view bytes, std::string& reason);

}  // namespace hostapp
