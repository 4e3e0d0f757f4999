/*
 * Reads and writes point files: a 32-bit count, then three 32-bit little-endian coordinates per
 * point. Reader takes only the length and the count and leaves judging them to its caller;
 * WholeReader adds the checks against length and memory cap, and the free Read adds the
 * allocation. Writing goes the other way: Write opens a ReplacingWriter, WriteTo fills it, and
 * Commit comes last, once all bytes are handed over.
 */
#include "app/formats/point_file.h"

#include <limits>
#include <new>

#include "app/files/replacing_writer.h"
#include "app/formats/byte_order.h"
#include "app/formats/cache_io.h"

namespace app::point_file {
namespace {

constexpr ByteOrder FileByteOrder = ByteOrder::Little;
constexpr uint64_t CountSize = 4;
constexpr uint64_t CoordinateSize = 4;
constexpr uint64_t PointSize = 3 * CoordinateSize;

std::string Points(uint64_t count) { return std::to_string(count) + (count == 1 ? " point" : " points"); }

}  // namespace

bool Reader::Open(const std::string& file, std::string& error) {
    if (!input_.Open(file, error)) return false;
    length_ = input_.Length();
    // A file too short for a count still opens, without one being read. WholeReader::Open refuses
    // it by testing Count().
    if (*length_ < CountSize) return true;
    unsigned char head[CountSize];
    if (!input_.Read(head, CountSize, error)) return false;
    count_ = LoadInt32(head, FileByteOrder);
    return true;
}

bool Reader::ReadPoints(int32_t count, std::vector<EptPoint>& out, std::string& error) {
    return cache_io::ReadPoints(input_, FileByteOrder, count, out, error);
}

bool Reader::ReadPoints(EptPoint* out, std::size_t count, std::string& error) {
    return cache_io::ReadPoints(input_, FileByteOrder, out, count, error);
}

bool Reader::ReadCoordinates(uint32_t* out, std::size_t count, std::string& error) {
    if (!input_.Read(out, CoordinateSize * count, error)) return false;
    // The raw bytes are already in out, so each value is decoded in place. They stay 32-bit
    // patterns and are never converted to float.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = Load32(reinterpret_cast<const unsigned char*>(out + i), FileByteOrder);
    return true;
}

// Widened before multiplying, since the largest count needs 25769803768 bytes. count must not be
// negative, or the cast would wrap.
uint64_t LengthOf(int32_t count) { return CountSize + PointSize * static_cast<uint64_t>(count); }

// length must be at least 4, or the unsigned subtraction wraps. A partial point is dropped: 30
// bytes hold 26 / 12 = 2 points.
uint64_t PointsIn(uint64_t length) { return (length - CountSize) / PointSize; }

// Needs the same minimum length; 30 bytes hold 26 / 4 = 6 whole coordinates.
uint64_t CoordinatesIn(uint64_t length) { return (length - CountSize) / CoordinateSize; }

bool WholeReader::Open(const std::string& file, uint64_t memoryCap, std::string& error,
                       std::string& warning) {
    error.clear();
    warning.clear();
    // Set again only after the last check, so after a failed Open the count is 0 and Read touches
    // nothing.
    count_ = 0;
    if (!input_.Open(file, error)) return false;
    const uint64_t length = *input_.Length();
    if (!input_.Count()) {
        error = "too short for a point count (" + std::to_string(length) + " bytes)";
        return false;
    }
    const int32_t count = *input_.Count();
    // A count of zero or less is a file without points, not an error, and bytes after it bring no
    // warning.
    if (count <= 0) return true;
    const uint64_t announced = LengthOf(count);
    // For 3 points 40 bytes are announced; a file of 30 is refused as holding only 2.
    if (length < announced) {
        error = "announces " + Points(static_cast<uint64_t>(count)) + " but holds only " +
                std::to_string(PointsIn(length));
        return false;
    }
    error = cache_io::RefusalOfSize(false, announced, length, announced - CountSize, memoryCap);
    if (!error.empty()) return false;
    if (length > announced)
        warning = std::to_string(length - announced) + " bytes after its points were not read";
    count_ = static_cast<std::size_t>(count);
    return true;
}

// out needs room for Count() points. With none, it is not used, so the data pointer of an empty
// vector will do.
bool WholeReader::Read(EptPoint* out, std::string& error) {
    return count_ == 0 || input_.ReadPoints(out, count_, error);
}

bool Read(const std::string& file, uint64_t memoryCap, std::vector<EptPoint>& out, std::string& error,
          std::string& warning) {
    WholeReader input;
    if (!input.Open(file, memoryCap, error, warning)) return false;
    try {
        // Filled apart and moved over at the end, so a failed read leaves out unchanged.
        std::vector<EptPoint> points(input.Count());
        if (!input.Read(points.data(), error)) return false;
        out = std::move(points);
        return true;
    } catch (const std::bad_alloc&) {
        // Memory that runs out while the points are taken fails the read of that file, not the program.
        error = "not enough memory for its points";
        return false;
    }
}

// Works on a writer the caller has opened, and leaves the commit to the caller.
bool WriteTo(ReplacingWriter& writer, const EptPoint* points, std::size_t count, std::string& error) {
    if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        error = "too many points for a point file (" + std::to_string(count) + ")";
        return false;
    }
    std::string head;
    AppendInt32(head, static_cast<int32_t>(count), FileByteOrder);
    const bool written =
        writer.Write(head.data(), head.size()) && cache_io::WritePoints(writer, FileByteOrder, points, count);
    if (!written) error = writer.Error();
    return written;
}

bool Write(const std::string& file, const EptPoint* points, std::size_t count, std::string& error) {
    // Tested here as well, so that too large a count fails before the writer is opened.
    if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        error = "too many points for a point file (" + std::to_string(count) + ")";
        return false;
    }
    ReplacingWriter writer;
    if (!writer.Open(file) || !WriteTo(writer, points, count, error) || !writer.Commit()) {
        // The writer's own reason comes first; if it has none, the one WriteTo left in error
        // stands.
        error = writer.Error().empty() ? error : writer.Error();
        return false;
    }
    return true;
}

}  // namespace app::point_file
