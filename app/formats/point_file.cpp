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
constexpr uint64_t PointSize = 12;

std::string Points(uint64_t count) { return std::to_string(count) + (count == 1 ? " point" : " points"); }

bool ReadChecked(const std::string& file, std::vector<EptPoint>& out, std::string& error,
                 std::string& warning) {
    cache_io::InputFile input;
    if (!input.Open(file, error)) return false;
    if (input.Length() < CountSize) {
        error = "too short for a point count (" + std::to_string(input.Length()) + " bytes)";
        return false;
    }
    unsigned char head[CountSize];
    if (!input.Read(head, CountSize, error)) return false;
    const int32_t count = LoadInt32(head, FileByteOrder);
    if (count <= 0) {
        out.clear();
        return true;
    }
    const uint64_t announced = CountSize + PointSize * static_cast<uint64_t>(count);
    if (input.Length() < announced) {
        error = "announces " + Points(static_cast<uint64_t>(count)) + " but holds only " +
                std::to_string((input.Length() - CountSize) / PointSize);
        return false;
    }
    error = cache_io::RefusalOfSize(false, announced, input.Length(), announced - CountSize);
    if (!error.empty()) return false;
    std::vector<EptPoint> points;
    if (!cache_io::ReadPoints(input, FileByteOrder, count, points, error)) return false;
    if (input.Length() > announced)
        warning = std::to_string(input.Length() - announced) + " bytes after its points were not read";
    out = std::move(points);
    return true;
}

}  // namespace

bool Read(const std::string& file, std::vector<EptPoint>& out, std::string& error, std::string& warning) {
    error.clear();
    warning.clear();
    try {
        return ReadChecked(file, out, error, warning);
    } catch (const std::bad_alloc&) {
        // Memory that runs out while the points are taken fails the read of that file, not the program.
        error = "not enough memory for its points";
        return false;
    }
}

bool Write(const std::string& file, const EptPoint* points, std::size_t count, std::string& error) {
    if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        error = "too many points for a point file (" + std::to_string(count) + ")";
        return false;
    }
    ReplacingWriter writer;
    std::string head;
    AppendInt32(head, static_cast<int32_t>(count), FileByteOrder);
    const bool written = writer.Open(file) && writer.Write(head.data(), head.size()) &&
                         cache_io::WritePoints(writer, FileByteOrder, points, count) && writer.Commit();
    if (!written) error = writer.Error();
    return written;
}

}  // namespace app::point_file
