/*
 * Reads and writes PC2 point caches: a 32-byte little-endian header, then every sample's points at
 * 12 bytes each. Read holds the header against the file's length before it takes memory for
 * samples. Writer must be opened first, then given exactly the announced number of samples through
 * Add, then finished. Its first failure is kept, abandons the output and makes later calls answer
 * false until the next Open. Write runs a Writer over a cache held in memory.
 */
#include "hostapp/pc2.h"

#include <cstring>
#include <limits>
#include <new>

#include "hostapp/cache_io.h"

namespace hostapp::pc2 {
namespace {

using cache_io::ByteOrder;

constexpr char Signature[12] = {'P', 'O', 'I', 'N', 'T', 'C', 'A', 'C', 'H', 'E', '2', '\0'};
constexpr int32_t Version = 1;
constexpr std::size_t HeaderSize = 32;
constexpr ByteOrder FileByteOrder = ByteOrder::Little;

bool ReadChecked(const std::string& file, Cache& out, std::string& error, std::string& warning) {
    cache_io::InputFile input;
    if (!input.Open(file, error)) return false;
    unsigned char header[HeaderSize];
    if (input.Length() < HeaderSize) {
        error = "too short for a PC2 header (" + std::to_string(input.Length()) + " bytes)";
        return false;
    }
    if (!input.Read(header, HeaderSize, error)) return false;
    if (std::memcmp(header, Signature, sizeof Signature) != 0) {
        error = "not a PC2 file (no \"POINTCACHE2\" signature)";
        return false;
    }
    // After the 12 signature bytes come five fields of four bytes each, at 12, 16, 20, 24 and 28.
    const int32_t version = cache_io::LoadInt32(header + 12, FileByteOrder);
    const int32_t pointCount = cache_io::LoadInt32(header + 16, FileByteOrder);
    const float startFrame = cache_io::LoadFloat(header + 20, FileByteOrder);
    const float sampleRate = cache_io::LoadFloat(header + 24, FileByteOrder);
    const int32_t sampleCount = cache_io::LoadInt32(header + 28, FileByteOrder);
    if (version != Version) {
        error = "PC2 version " + std::to_string(version) + ", only version 1 is known";
        return false;
    }
    // The counts are signed in the file. Zero and negative ones stop here, since a negative count
    // would turn into a huge one in the unsigned sums below.
    if (pointCount <= 0) {
        error = "the header announces " + std::to_string(pointCount) + " points";
        return false;
    }
    if (sampleCount <= 0) {
        error = "the header announces " + std::to_string(sampleCount) + " samples";
        return false;
    }
    // 100 points and 10 samples make 1200 bytes a sample and 12032 bytes for the file. The second
    // sum runs only when the first one fitted.
    uint64_t sampleBytes = 0, announced = 0;
    const bool fits =
        cache_io::SizeOf(static_cast<uint64_t>(pointCount), 12, 0, sampleBytes) &&
        cache_io::SizeOf(sampleBytes, static_cast<uint64_t>(sampleCount), HeaderSize, announced);
    // This has to come before the resize, so that a damaged header cannot make the host reserve
    // memory for samples the file does not hold.
    error = cache_io::RefusalOfSize(!fits, announced, input.Length());
    if (!error.empty()) return false;

    Cache cache;
    cache.startFrame = startFrame;
    cache.sampleRate = sampleRate;
    cache.samples.resize(static_cast<std::size_t>(sampleCount));
    for (std::vector<EptPoint>& sample : cache.samples) {
        if (!cache_io::ReadPoints(input, FileByteOrder, pointCount, sample, error)) return false;
    }
    warning = cache_io::WarningOfTrailingBytes(announced, input.Length());
    // The caller's cache changes only here, so a read that fails halfway leaves it as it was.
    out = std::move(cache);
    return true;
}

}  // namespace

bool Read(const std::string& file, Cache& out, std::string& error, std::string& warning) {
    error.clear();
    warning.clear();
    try {
        return ReadChecked(file, out, error, warning);
    } catch (const std::bad_alloc&) {
        // A header that matches its file can still announce more points than memory can hold.
        error = "not enough memory for its points";
        return false;
    }
}

bool Write(const std::string& file, const Cache& cache, std::string& error) {
    // The first sample sets the point count, and Add refuses any later one that differs. An empty
    // cache gives 0, which Open refuses.
    const std::size_t pointCount = cache.samples.empty() ? 0 : cache.samples.front().size();
    Writer writer;
    // The limits are tested before the casts, which would otherwise cut a larger count down to a
    // wrong one.
    bool written = pointCount <= std::numeric_limits<int32_t>::max() &&
                   cache.samples.size() <= std::numeric_limits<int32_t>::max() &&
                   writer.Open(file, static_cast<int32_t>(pointCount), cache.startFrame, cache.sampleRate,
                               static_cast<int32_t>(cache.samples.size()));
    for (const std::vector<EptPoint>& sample : cache.samples) {
        if (!written) break;
        written = writer.Add(sample.data(), sample.size());
    }
    written = written && writer.Finish();
    // When a count was over the limit the writer was never opened and has no reason of its own, so
    // one is given here.
    error = writer.Error().empty() && !written ? "too many points or samples for PC2" : writer.Error();
    return written;
}

// Answers false so that callers can return it directly. The reason is taken by value because it
// often comes from out_ itself, which is abandoned here.
bool Writer::Fail(std::string reason) {
    if (!failed_) error_ = std::move(reason);
    failed_ = true;
    out_.Abandon();
    return false;
}

bool Writer::Open(const std::string& file, int32_t pointCount, float startFrame, float sampleRate,
                  int32_t sampleCount) {
    // Clearing the earlier state lets the same Writer be used again after a failure.
    error_.clear();
    failed_ = false;
    added_ = 0;
    pointCount_ = pointCount;
    sampleCount_ = sampleCount;
    // A reader refuses such a file, so it is not written.
    if (pointCount <= 0) return Fail("no points to write");
    if (sampleCount <= 0) return Fail("no samples to write");
    if (!out_.Open(file)) return Fail(out_.Error());
    // The length is given because the signature ends in a zero byte that belongs to the file.
    std::string header(Signature, sizeof Signature);
    cache_io::AppendInt32(header, Version, FileByteOrder);
    cache_io::AppendInt32(header, pointCount, FileByteOrder);
    cache_io::AppendFloat(header, startFrame, FileByteOrder);
    cache_io::AppendFloat(header, sampleRate, FileByteOrder);
    cache_io::AppendInt32(header, sampleCount, FileByteOrder);
    return out_.Write(header.data(), header.size()) || Fail(out_.Error());
}

bool Writer::Add(const EptPoint* points, std::size_t count) {
    if (failed_) return false;
    if (count != static_cast<std::size_t>(pointCount_)) {
        return Fail("a sample of " + std::to_string(count) + " points in a cache of " +
                    std::to_string(pointCount_));
    }
    // With 10 samples announced, the eleventh ends the whole write.
    if (added_ == sampleCount_) return Fail("more samples than the header announces");
    ++added_;
    return cache_io::WritePoints(out_, FileByteOrder, points, count) || Fail(out_.Error());
}

bool Writer::Finish() {
    if (failed_) return false;
    // The header with its count is already written, so too few samples would leave a file shorter
    // than it announces.
    if (added_ != sampleCount_) {
        return Fail(std::to_string(added_) + " samples of the " + std::to_string(sampleCount_) +
                    " announced");
    }
    return out_.Commit() || Fail(out_.Error());
}

}  // namespace hostapp::pc2
