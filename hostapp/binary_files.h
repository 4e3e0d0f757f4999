// Binary files for the module: 32-bit values, little-endian on disk, through a buffer of the host's
// own so that a value costs no system call.
#pragma once

#include <cstddef>

namespace hostapp {

// File objects made and not yet freed since the last ResetBinaryFiles, for the leak report.
std::size_t LiveBinaryFiles();

}  // namespace hostapp
