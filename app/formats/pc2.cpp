/*
 * Turns the 32-byte PC2 header into timing and counts, and back, while the samples behind it pass
 * through the shared cache_io code. Opening a reader checks signature, version and counts in that
 * order before ExpectFrames takes the counts, and the timing is stored only once all of that has
 * passed. Read collects the samples through the same reader, and Write and PlayWriter both go
 * through Writer, so the header's layout is produced in one place. TimeNotes needs an opened
 * reader, since it works from the stored start frame and sample rate.
 */
#include "app/formats/pc2.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "app/formats/cache_io.h"
#include "app/formats/file_per_object.h"

namespace app::pc2 {
namespace {

// The closing zero is one of the 12 bytes, so the comparison on reading and the header on writing
// both include it.
constexpr char Signature[12] = {'P', 'O', 'I', 'N', 'T', 'C', 'A', 'C', 'H', 'E', '2', '\0'};
constexpr int32_t Version = 1;
// 12 signature bytes and five 4-byte fields. The offsets 12 to 28 read in Reader::Open must stay
// in step with the order of appends in Writer::Open.
constexpr std::size_t HeaderSize = 32;
constexpr ByteOrder FileByteOrder = ByteOrder::Little;

}  // namespace

bool Reader::Open(const std::string& file, uint64_t memoryCap, std::string& error, std::string& warning) {
    return Open(file, false, memoryCap, error, warning);
}

bool Reader::Open(const std::string& file, bool whole, uint64_t memoryCap, std::string& error,
                  std::string& warning) {
    unsigned char header[HeaderSize];
    if (!OpenHeader(file, "a PC2 header", HeaderSize, header, error, warning)) return false;
    if (std::memcmp(header, Signature, sizeof Signature) != 0) {
        error = "not a PC2 file (no \"POINTCACHE2\" signature)";
        return false;
    }
    const int32_t version = LoadInt32(header + 12, FileByteOrder);
    const int32_t pointCount = LoadInt32(header + 16, FileByteOrder);
    const float startFrame = LoadFloat(header + 20, FileByteOrder);
    const float sampleRate = LoadFloat(header + 24, FileByteOrder);
    const int32_t sampleCount = LoadInt32(header + 28, FileByteOrder);
    // Judged before the counts, so a file of another version is refused for its version and not
    // for whatever its count fields hold.
    if (version != Version) {
        error = "PC2 version " + std::to_string(version) + ", only version 1 is known";
        return false;
    }
    // An empty string means the count is accepted. The points are judged first, so their reason is
    // the one reported when both counts are bad.
    error = cache_io::RefusalOfCount(pointCount, "points");
    if (error.empty()) error = cache_io::RefusalOfCount(sampleCount, "samples");
    if (!error.empty()) return false;
    if (!ExpectFrames(FileByteOrder, pointCount, sampleCount, HeaderSize, 0, whole, memoryCap, error,
                      warning))
        return false;
    // Stored last, so an Open that fails leaves the earlier values as they were.
    startFrame_ = startFrame;
    sampleRate_ = sampleRate;
    return true;
}

// With start frame 10, sample rate 0.5, 4 samples skipped and a fill rate of 24, the start moves
// to 12, perSecond is 48, and the start note gives 12 / 0.5 = 24 as the frame to start from.
std::vector<TimeNote> Reader::TimeNotes(const ImportRate& rate) const {
    using import_timing::Shown;
    // The samples left out move the start on.
    const float startFrame = startFrame_ + static_cast<float>(rate.skipped) * sampleRate_;
    const int32_t fillRate = rate.given.value_or(rate.document);
    // A sample rate of zero gives an infinity and a negative one a negative value. Both fail the
    // tests of keptByRate, so such a rate ends in the Lost note.
    const double perSecond = fillRate / static_cast<double>(sampleRate_);
    // Filled at perSecond, a point file's frame is a sample, and the start frame counts in samples.
    const bool keptByRate = perSecond > 0 && perSecond <= 1e9 && perSecond == std::floor(perSecond);
    std::vector<TimeNote> notes;
    if (startFrame != 0.0f && std::isfinite(startFrame)) {
        std::string said = "start frame " + Shown(startFrame);
        std::string start = Shown(startFrame);
        // Only when the fill rate can keep the sample rate does the start change from frames to
        // samples; otherwise it stays as the frame number.
        if (sampleRate_ != 1.0f && keptByRate) {
            start = Shown(startFrame / static_cast<double>(sampleRate_));
            said += " (frame " + start + " at " + Shown(perSecond) + " frames a second)";
        }
        notes.push_back({TimeNote::Kept::ByStartFrame, said, start});
    }
    // At 24 frames a second, a sample rate of 2 gives 12 and is kept by that fill rate, while 5
    // gives 4.8 and is reported as lost.
    if (sampleRate_ != 1.0f) {
        const std::string said = "sample rate " + Shown(sampleRate_) + " (frames per sample): at " +
                                 std::to_string(fillRate) + " frames a second its samples come " +
                                 Shown(perSecond) + " a second";
        if (keptByRate)
            notes.push_back({TimeNote::Kept::ByFillRate, said, Shown(perSecond)});
        else
            notes.push_back({TimeNote::Kept::Lost,
                             said + ", no whole frame rate; their timing is lost: the point files play one "
                                    "frame apart",
                             {}});
    }
    return notes;
}

bool Read(const std::string& file, uint64_t memoryCap, Cache& out, std::string& error, std::string& warning) {
    return cache_io::ReadCache<Reader>(
        out, error, warning,
        [&](Reader& reader) { return reader.Open(file, true, memoryCap, error, warning); },
        [&](Reader& reader, Cache& cache) {
            cache.startFrame = reader.StartFrame();
            cache.sampleRate = reader.SampleRate();
            return cache_io::ReadAllFrames(reader, cache.samples, error, warning);
        });
}

// The first sample sets the point count for the header. The limits are tested before the casts, so
// a count beyond int32_t never reaches Open; an empty cache does, with 0 points, and is refused
// there.
bool Write(const std::string& file, const Cache& cache, std::string& error) {
    const std::size_t pointCount = cache.samples.empty() ? 0 : cache.samples.front().size();
    Writer writer;
    const bool opened = pointCount <= std::numeric_limits<int32_t>::max() &&
                        cache.samples.size() <= std::numeric_limits<int32_t>::max() &&
                        writer.Open(file, static_cast<int32_t>(pointCount), cache.startFrame,
                                    cache.sampleRate, static_cast<int32_t>(cache.samples.size()));
    return cache_io::WriteFrames(writer, opened, cache.samples, "too many points or samples for PC2", error);
}

bool Writer::Open(const std::string& file, int32_t pointCount, float startFrame, float sampleRate,
                  int32_t sampleCount) {
    // A negative sample count becomes 0 here, because converting it to std::size_t would give a
    // huge expected number.
    frames_.Expect(pointCount, sampleCount > 0 ? static_cast<std::size_t>(sampleCount) : 0);
    // A reader refuses such a file, so it is not written.
    if (pointCount <= 0) return frames_.Fail("no points to write");
    if (sampleCount <= 0) return frames_.Fail("no samples to write");
    // The length is passed because a string built from the characters alone would stop before the
    // closing zero.
    std::string header(Signature, sizeof Signature);
    AppendInt32(header, Version, FileByteOrder);
    AppendInt32(header, pointCount, FileByteOrder);
    AppendFloat(header, startFrame, FileByteOrder);
    AppendFloat(header, sampleRate, FileByteOrder);
    AppendInt32(header, sampleCount, FileByteOrder);
    return frames_.Begin(file, header);
}

std::unique_ptr<FrameWriter> PlayWriter(const CacheFormat& format) {
    return std::make_unique<FilePerObject<Writer>>(
        format, [](Writer& writer, const std::string& file, int32_t pointCount, const PlayedFrames& frames) {
            return writer.Open(file, pointCount, static_cast<float>(frames.WrittenAt(0)),
                               static_cast<float>(frames.step), static_cast<int32_t>(frames.count));
        });
}

std::unique_ptr<cache_io::FrameReader> ImportReader() { return std::make_unique<Reader>(); }

}  // namespace app::pc2
