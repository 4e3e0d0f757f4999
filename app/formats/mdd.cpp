/*
 * Reads and writes MDD caches a frame at a time, with Read and Write for whole caches built on the
 * same Reader and Writer. Reader::Open takes the counts, checks them, then takes the times, which
 * leaves the input at the first frame's points. TimeNotes works from those times alone and says
 * how far they survive in files that play at one steady rate. Writer::Open puts the counts and
 * every time ahead of the frames, so both must be known before the first frame is added.
 */
#include "app/formats/mdd.h"

#include <cmath>
#include <limits>

#include "app/formats/cache_io.h"
#include "app/formats/file_per_object.h"

namespace app::mdd {
namespace {

constexpr std::size_t CountsSize = 8;
constexpr std::size_t TimeSize = 4;
constexpr ByteOrder FileByteOrder = ByteOrder::Big;

using import_timing::FrameTolerance;
using import_timing::RateOfTimes;
using import_timing::Shown;

// The first time at which the frames one apart are not; empty when every one is.
std::string UnevenTimes(const std::vector<float>& times, int32_t frameRate) {
    // Starts at the second time, so a list of one time or none has no step to fault.
    for (std::size_t i = 1; i < times.size(); ++i) {
        // At 25 frames a second the times 0, 0.04 and 0.12 give steps of 1 and 2, so frame 2 is
        // reported as coming 2 frames after frame 1.
        const double frames = (static_cast<double>(times[i]) - times[i - 1]) * frameRate;
        // A step that is not a number fails this comparison too and is therefore reported.
        if (std::fabs(frames - 1.0) <= FrameTolerance) continue;
        return "its times are not one frame apart at " + std::to_string(frameRate) +
               " frames a second (frame " + std::to_string(i) + " comes " + Shown(frames) +
               " frames after frame " + std::to_string(i - 1) +
               "); they are lost: the point files play one frame apart from frame 0";
    }
    return {};
}

}  // namespace

bool Reader::Open(const std::string& file, uint64_t memoryCap, std::string& error, std::string& warning) {
    // The cap is meant for one frame here; Read passes true for whole because it holds them all.
    return Open(file, false, memoryCap, error, warning);
}

bool Reader::Open(const std::string& file, bool whole, uint64_t memoryCap, std::string& error,
                  std::string& warning) {
    unsigned char counts[CountsSize];
    if (!OpenHeader(file, "an MDD header", CountsSize, counts, error, warning)) return false;
    const int32_t frameCount = LoadInt32(counts, FileByteOrder);
    const int32_t pointCount = LoadInt32(counts + 4, FileByteOrder);
    error = cache_io::RefusalOfCount(frameCount, "frames");
    // Asked only when the frame count passed, so that the first refusal is the one reported.
    if (error.empty()) error = cache_io::RefusalOfCount(pointCount, "points");
    if (!error.empty()) return false;
    // Per frame: its time and its points.
    if (!ExpectFrames(FileByteOrder, pointCount, frameCount, CountsSize, TimeSize, whole, memoryCap, error,
                      warning))
        return false;
    // Sized only after the checks above: a negative count cast to size_t would ask for a huge
    // buffer. Three frames take 12 bytes.
    std::vector<unsigned char> times(TimeSize * static_cast<std::size_t>(frameCount));
    if (!input.Read(times.data(), times.size(), error)) {
        // ExpectFrames may have set a warning; a failed open answers with the error alone.
        warning.clear();
        return false;
    }
    times_.resize(static_cast<std::size_t>(frameCount));
    for (std::size_t i = 0; i < times_.size(); ++i)
        times_[i] = LoadFloat(&times[TimeSize * i], FileByteOrder);
    return true;
}

std::vector<TimeNote> Reader::TimeNotes(const ImportRate& importRate) const {
    // Frames the import skips take their times with them, so every note below speaks of the first
    // kept frame. The min keeps the start within the vector when more are skipped than there are.
    const std::vector<float> times(
        times_.begin() + static_cast<std::ptrdiff_t>(std::min(importRate.skipped, times_.size())),
        times_.end());
    std::vector<TimeNote> notes;
    if (times.empty()) return notes;
    const int32_t own = RateOfTimes(times);
    // Without a rate given, the times' own is the rate the point files are meant for.
    const int32_t rate = importRate.given.value_or(own > 0 ? own : importRate.document);
    // This note and the next can both be given: times regular at 24 are still uneven when the rate
    // given is 48, where each step counts as 2 frames.
    if (own > 0)
        notes.push_back({TimeNote::Kept::ByFillRate,
                         "its times are one frame apart at " + std::to_string(own) + " frames a second",
                         std::to_string(own)});
    // A text here means that some pair of times was compared, so times[1] and the list after the
    // first time exist below.
    if (std::string uneven = UnevenTimes(times, rate); !uneven.empty()) {
        // Packages that write a rest frame first give it a time of its own before the regular ones:
        // the times break at the first step only.
        const std::vector<float> afterFirst(times.begin() + 1, times.end());
        const double firstStep = (static_cast<double>(times[1]) - times[0]) * rate;
        // Times 0, 1, 1.04, 1.08 at 25 frames a second have no rate of their own, and their first
        // step is 25 frames. Without the first time the rest are regular at 25, which makes this a
        // likely rest frame.
        const bool firstStepBreaks = own == 0 && !(std::fabs(firstStep - 1.0) <= FrameTolerance);
        const int32_t later = firstStepBreaks ? RateOfTimes(afterFirst) : 0;
        if (later > 0)
            uneven +=
                "; from frame 1 on they are one frame apart at " + std::to_string(later) + " frames a second";
        notes.push_back({later > 0 ? TimeNote::Kept::LostUnlessRestFrame : TimeNote::Kept::Lost, uneven, {}});
    }
    // The float nearest 0.4 lies slightly above it, so at 25 frames a second start comes out just
    // over 10; rounding within the tolerance lets the note say frame 10.
    const double start = static_cast<double>(times.front()) * rate;
    const double whole = std::round(start);
    // The finite test is needed as well, since a time that is not a number also differs from 0.
    if (start != 0.0 && std::isfinite(start)) {
        const std::string frame = Shown(std::fabs(start - whole) <= FrameTolerance ? whole : start);
        notes.push_back({TimeNote::Kept::ByStartFrame,
                         "its first time, " + Shown(times.front()) + " seconds, is frame " + frame + " at " +
                             std::to_string(rate) + " frames a second",
                         frame});
    }
    return notes;
}

bool Read(const std::string& file, uint64_t memoryCap, Cache& out, std::string& error, std::string& warning) {
    return cache_io::ReadCache<Reader>(
        out, error, warning,
        [&](Reader& reader) { return reader.Open(file, true, memoryCap, error, warning); },
        [&](Reader& reader, Cache& cache) {
            if (!cache_io::ReadAllFrames(reader, cache.frames, error, warning)) return false;
            // Taken only once all frames are read; Read is a friend of Reader so that it can move
            // the times out instead of copying them.
            cache.times = std::move(reader.times_);
            return true;
        });
}

bool Write(const std::string& file, const Cache& cache, std::string& error) {
    // The first frame sets the point count of the header. A cache without frames gives 0, which
    // Writer::Open refuses.
    const std::size_t pointCount = cache.frames.empty() ? 0 : cache.frames.front().size();
    if (cache.times.size() != cache.frames.size()) {
        error = std::to_string(cache.times.size()) + " times for " + std::to_string(cache.frames.size()) +
                " frames";
        return false;
    }
    Writer writer;
    // The range is tested before the cast, which could otherwise turn a large count into a wrong
    // one; past the range Open is not called at all.
    const bool opened = pointCount <= std::numeric_limits<int32_t>::max() &&
                        writer.Open(file, cache.times, static_cast<int32_t>(pointCount));
    return cache_io::WriteFrames(writer, opened, cache.frames, "too many points for MDD", error);
}

bool Writer::Open(const std::string& file, const std::vector<float>& times, int32_t pointCount) {
    frames_.Expect(pointCount, times.size());
    // A reader refuses such a file, so it is not written.
    if (pointCount <= 0) return frames_.Fail("no points to write");
    if (times.empty()) return frames_.Fail("no frames to write");
    // The header holds the frame count as a signed 32-bit value.
    if (times.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        return frames_.Fail("too many frames for MDD");
    }
    std::string header;
    AppendInt32(header, static_cast<int32_t>(times.size()), FileByteOrder);
    AppendInt32(header, pointCount, FileByteOrder);
    for (float time : times) AppendFloat(header, time, FileByteOrder);
    return frames_.Begin(file, header);
}

std::unique_ptr<FrameWriter> PlayWriter(const CacheFormat& format) {
    return std::make_unique<FilePerObject<Writer>>(
        format, [](Writer& writer, const std::string& file, int32_t pointCount, const PlayedFrames& frames) {
            // The times stand before all points in the file, so they are worked out for the whole
            // play at opening, each narrowed to the 32-bit float that MDD holds.
            std::vector<float> times;
            for (std::size_t i = 0; i < frames.count; ++i)
                times.push_back(static_cast<float>(frames.SecondsAt(i)));
            return writer.Open(file, times, pointCount);
        });
}

std::unique_ptr<cache_io::FrameReader> ImportReader() { return std::make_unique<Reader>(); }

}  // namespace app::mdd
