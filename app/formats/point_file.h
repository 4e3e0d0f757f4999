// Point files (suffix "ept") as the module writes and reads them, for callers outside the module:
// a 32-bit little-endian point count, then x, y, z of every point as 32-bit little-endian floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/formats/cache_io.h"
#include "host/host_api.h"

namespace app::point_file {

// An open point file read front to back, for callers that look at its count or its values as they
// pass, without holding its points: the checks of `ept check` and of playback.
class Reader {
public:
    // Opens file, once, and reads its count, nothing more. False, with error set, when it cannot be opened
    // or its count cannot be read; a file shorter than a count opens, without one.
    bool Open(const std::string& file, std::string& error);
    // The file's length in bytes; none when it could not be opened.
    std::optional<uint64_t> Length() const { return length_; }
    // The count the file starts with; none for a file shorter than a count.
    std::optional<int32_t> Count() const { return count_; }
    // The bits of the next count coordinates after the file's count. False, with error set, when the
    // file gives fewer.
    bool ReadCoordinates(uint32_t* out, std::size_t count, std::string& error);
    // The next count points, as the module reads them. False, with error set, when the file gives fewer.
    bool ReadPoints(int32_t count, std::vector<EptPoint>& out, std::string& error);

private:
    cache_io::InputFile input_;
    std::optional<uint64_t> length_;
    std::optional<int32_t> count_;
};

// The length of a file that holds all the points its count announces; count above 0.
uint64_t LengthOf(int32_t count);
// The whole points, or coordinates, a file of length bytes holds after its count; length at least
// a count's.
uint64_t PointsIn(uint64_t length);
uint64_t CoordinatesIn(uint64_t length);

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
