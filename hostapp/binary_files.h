// Binary files for the module: 32-bit values, little-endian on disk, through a buffer of the host's
// own so that a value costs no system call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hostapp {

// File objects made and not yet freed since the last ResetBinaryFiles, for the leak report.
std::size_t LiveBinaryFiles();

// One file the module opened, or tried to open, for writing.
struct WrittenFile {
    std::string path;
    bool opened;    // the open succeeded
    bool complete;  // opened, and every write and the close succeeded
};
// Every such file since the last reset or clear, in the order of the opens, so that the command
// line can name each file that was not written whole: the module itself is never told.
const std::vector<WrittenFile>& WriteJournal();
void ClearWriteJournal();

}  // namespace hostapp
