#include "app/formats/mdd.h"

#include <limits>

#include "app/formats/cache_io.h"

namespace app::mdd {
namespace {


constexpr std::size_t CountsSize = 8;
constexpr ByteOrder FileByteOrder = ByteOrder::Big;

bool ReadChecked(const std::string& file, Cache& out, std::string& error, std::string& warning) {
    cache_io::InputFile input;
    if (!input.Open(file, error)) return false;
    unsigned char counts[CountsSize];
    if (input.Length() < CountsSize) {
        error = "too short for an MDD header (" + std::to_string(input.Length()) + " bytes)";
        return false;
    }
    if (!input.Read(counts, CountsSize, error)) return false;
    const int32_t frameCount = LoadInt32(counts, FileByteOrder);
    const int32_t pointCount = LoadInt32(counts + 4, FileByteOrder);
    if (frameCount <= 0) {
        error = "the header announces " + std::to_string(frameCount) + " frames";
        return false;
    }
    if (pointCount <= 0) {
        error = "the header announces " + std::to_string(pointCount) + " points";
        return false;
    }
    // Per frame: its time and its points.
    uint64_t frameBytes = 0, announced = 0;
    const bool fits = cache_io::SizeOf(static_cast<uint64_t>(pointCount), 12, 4, frameBytes) &&
                      cache_io::SizeOf(frameBytes, static_cast<uint64_t>(frameCount), CountsSize, announced);
    error = cache_io::RefusalOfSize(!fits, announced, input.Length());
    if (!error.empty()) return false;

    Cache cache;
    std::vector<unsigned char> times(4 * static_cast<std::size_t>(frameCount));
    if (!input.Read(times.data(), times.size(), error)) return false;
    cache.times.resize(static_cast<std::size_t>(frameCount));
    for (std::size_t i = 0; i < cache.times.size(); ++i)
        cache.times[i] = LoadFloat(&times[4 * i], FileByteOrder);
    cache.frames.resize(static_cast<std::size_t>(frameCount));
    for (std::vector<EptPoint>& frame : cache.frames) {
        if (!cache_io::ReadPoints(input, FileByteOrder, pointCount, frame, error)) return false;
    }
    warning = cache_io::WarningOfTrailingBytes(announced, input.Length());
    out = std::move(cache);
    return true;
}

}  // namespace

bool Read(const std::string& file, Cache& out, std::string& error, std::string& warning) {
    return cache_io::ReadWhole([&] { return ReadChecked(file, out, error, warning); }, error, warning);
}

bool Write(const std::string& file, const Cache& cache, std::string& error) {
    const std::size_t pointCount = cache.frames.empty() ? 0 : cache.frames.front().size();
    Writer writer;
    bool written = cache.times.size() == cache.frames.size();
    if (!written) {
        error = std::to_string(cache.times.size()) + " times for " + std::to_string(cache.frames.size()) +
                " frames";
        return false;
    }
    written = pointCount <= std::numeric_limits<int32_t>::max() &&
              writer.Open(file, cache.times, static_cast<int32_t>(pointCount));
    for (const std::vector<EptPoint>& frame : cache.frames) {
        if (!written) break;
        written = writer.Add(frame.data(), frame.size());
    }
    written = written && writer.Finish();
    error = writer.Error().empty() && !written ? "too many points for MDD" : writer.Error();
    return written;
}

bool Writer::Open(const std::string& file, const std::vector<float>& times, int32_t pointCount) {
    frames_.Expect(pointCount, times.size());
    // A reader refuses such a file, so it is not written.
    if (pointCount <= 0) return frames_.Fail("no points to write");
    if (times.empty()) return frames_.Fail("no frames to write");
    if (times.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        return frames_.Fail("too many frames for MDD");
    }
    std::string header;
    AppendInt32(header, static_cast<int32_t>(times.size()), FileByteOrder);
    AppendInt32(header, pointCount, FileByteOrder);
    for (float time : times) AppendFloat(header, time, FileByteOrder);
    return frames_.Begin(file, header);
}

}  // namespace app::mdd
