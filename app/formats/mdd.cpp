#include "app/formats/mdd.h"

#include <limits>

#include "app/formats/cache_io.h"

namespace app::mdd {
namespace {

constexpr std::size_t CountsSize = 8;
constexpr std::size_t TimeSize = 4;
constexpr ByteOrder FileByteOrder = ByteOrder::Big;

}  // namespace

bool Reader::Open(const std::string& file, std::string& error, std::string& warning) {
    return Open(file, false, error, warning);
}

bool Reader::Open(const std::string& file, bool whole, std::string& error, std::string& warning) {
    unsigned char counts[CountsSize];
    if (!OpenHeader(file, "an MDD header", CountsSize, counts, error, warning)) return false;
    const int32_t frameCount = LoadInt32(counts, FileByteOrder);
    const int32_t pointCount = LoadInt32(counts + 4, FileByteOrder);
    error = cache_io::RefusalOfCount(frameCount, "frames");
    if (error.empty()) error = cache_io::RefusalOfCount(pointCount, "points");
    if (!error.empty()) return false;
    // Per frame: its time and its points.
    if (!ExpectFrames(FileByteOrder, pointCount, frameCount, CountsSize, TimeSize, whole, error, warning))
        return false;
    std::vector<unsigned char> times(TimeSize * static_cast<std::size_t>(frameCount));
    if (!input.Read(times.data(), times.size(), error)) {
        warning.clear();
        return false;
    }
    times_.resize(static_cast<std::size_t>(frameCount));
    for (std::size_t i = 0; i < times_.size(); ++i)
        times_[i] = LoadFloat(&times[TimeSize * i], FileByteOrder);
    return true;
}

bool Read(const std::string& file, Cache& out, std::string& error, std::string& warning) {
    return cache_io::ReadCache<Reader>(
        out, error, warning, [&](Reader& reader) { return reader.Open(file, true, error, warning); },
        [&](Reader& reader, Cache& cache) {
            if (!cache_io::ReadAllFrames(reader, cache.frames, error, warning)) return false;
            cache.times = std::move(reader.times_);
            return true;
        });
}

bool Write(const std::string& file, const Cache& cache, std::string& error) {
    const std::size_t pointCount = cache.frames.empty() ? 0 : cache.frames.front().size();
    if (cache.times.size() != cache.frames.size()) {
        error = std::to_string(cache.times.size()) + " times for " + std::to_string(cache.frames.size()) +
                " frames";
        return false;
    }
    Writer writer;
    const bool opened = pointCount <= std::numeric_limits<int32_t>::max() &&
                        writer.Open(file, cache.times, static_cast<int32_t>(pointCount));
    return cache_io::WriteFrames(writer, opened, cache.frames, "too many points for MDD", error);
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
