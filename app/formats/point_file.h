// Point files (suffix "ept") as the module writes and reads them, for callers outside the module:
// a 32-bit little-endian point count, then x, y, z of every point as 32-bit little-endian floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/files/replacing_writer.h"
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
    // The same into count points at out.
    bool ReadPoints(EptPoint* out, std::size_t count, std::string& error);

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

// A point file read whole into memory its caller provides: opened and its count checked against
// its length before anything is read, so that the caller can size the points' place first and
// read them straight into it.
class WholeReader {
public:
    // Opens file and takes its count. A count of 0 or below reads as no points, as the module reads
    // it. False, with a one-line reason in error, for a file that cannot be read, is too short for
    // its count ("announces N points but holds only M"), or whose points would pass memoryCap (the
    // host's memory cap). A file longer than its points opens with warning set.
    bool Open(const std::string& file, uint64_t memoryCap, std::string& error, std::string& warning);
    // The points Read gives, once opened.
    std::size_t Count() const { return count_; }
    // Exactly Count() points into out, in the machine's float layout. False, with error set, when
    // the file gives fewer (it changed since it was opened).
    bool Read(EptPoint* out, std::string& error);

private:
    Reader input_;
    std::size_t count_ = 0;
};

// Reads the file whole, as WholeReader does, into out; out is left as it was when that fails.
bool Read(const std::string& file, uint64_t memoryCap, std::vector<EptPoint>& out, std::string& error,
          std::string& warning);

// Writes the file whole or not at all: a failed write leaves an earlier file of that name as it
// was. False, with a one-line reason in error, for more points than a 32-bit count holds or a
// failed write.
bool Write(const std::string& file, const EptPoint* points, std::size_t count, std::string& error);
// The same bytes into a writer opened on the file, which the caller commits: for a file that is
// one of a set replaced together (ReplacingSet). False, with the reason in error, as Write.
bool WriteTo(ReplacingWriter& writer, const EptPoint* points, std::size_t count, std::string& error);

}  // namespace app::point_file
