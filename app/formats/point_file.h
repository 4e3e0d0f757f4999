// Point files (suffix "ept") as the module writes and reads them, for callers outside the module:
// a 32-bit little-endian point count, then x, y, z of every point as 32-bit little-endian floats.
#pragma once

#include <string>
#include <vector>

#include "host/host_api.h"

namespace app::point_file {

// Reads the file whole. A count of 0 or below reads as no points, as the module reads it. False,
// with a one-line reason in error, for a file that cannot be read, is too short for its count
// ("announces N points but holds only M"), or whose points would pass the host's memory cap. A
// file longer than its points reads as its points, with warning set.
bool Read(const std::string& file, std::vector<EptPoint>& out, std::string& error, std::string& warning);

// Writes the file whole or not at all: a failed write leaves an earlier file of that name as it
// was. False, with a one-line reason in error, for more points than a 32-bit count holds or a
// failed write.
bool Write(const std::string& file, const EptPoint* points, std::size_t count, std::string& error);

}  // namespace app::point_file
