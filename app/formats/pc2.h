// PC2 point caches, the exchange format of many animation packages: "POINTCACHE2\0", version 1,
// point count, start frame, sample rate (frames per sample), sample count, then x y z per point per
// sample, all 32-bit little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/formats/cache_io.h"
#include "app/formats/frame_writer.h"
#include "host/host_api.h"

namespace app::pc2 {

struct Cache {
    float startFrame = 0.0f;
    float sampleRate = 1.0f;                     // frames per sample
    std::vector<std::vector<EptPoint>> samples;  // each of the same point count
};

// Reads the file whole.
// False, with a one-line reason in error, for a file that is not PC2 version 1, announces no points
// or no samples, is shorter than announced, or would need more memory than memoryCap
// (the host's memory cap).
// A file longer than announced reads as announced, with warning set.
bool Read(const std::string& file, uint64_t memoryCap, Cache& out, std::string& error, std::string& warning);

// A PC2 file read a sample at a time, so that only one sample is held (cache_io::FrameReader):
// Open makes every check Read makes of the header against the file's length, with the memory cap
// applied to one sample, then Next gives the samples in order.
class Reader : public cache_io::FrameReader {
public:
    // False, with a one-line reason in error, for what Read refuses; warning as Read's.
    bool Open(const std::string& file, uint64_t memoryCap, std::string& error, std::string& warning) override;
    float StartFrame() const { return startFrame_; }
    float SampleRate() const { return sampleRate_; }  // frames per sample
    // Filled at R frames a second the point files play a sample a frame: the sample rate is kept by a
    // fill at R / sample rate when that is a whole number, the start frame by a play from it.
    std::vector<TimeNote> TimeNotes(const ImportRate& rate) const override;

private:
    friend bool Read(const std::string&, uint64_t, Cache&, std::string&, std::string&);
    bool Open(const std::string& file, bool whole, uint64_t memoryCap, std::string& error,
              std::string& warning);
    float startFrame_ = 0.0f;
    float sampleRate_ = 1.0f;
};

// Writes the file whole or not at all (see cache_io::FramesFile).
// False, with error set, for a cache without points or samples, samples of different point counts,
// or a failed write.
bool Write(const std::string& file, const Cache& cache, std::string& error);

// The same a sample at a time: Open with the header, Add sampleCount samples of pointCount points,
// then Finish.
class Writer {
public:
    bool Open(const std::string& file, int32_t pointCount, float startFrame, float sampleRate,
              int32_t sampleCount);
    bool Add(const EptPoint* points, std::size_t count) { return frames_.Add(points, count); }
    // False when fewer samples came than announced, or anything failed.
    bool Finish() { return frames_.Finish(); }
    const std::string& Error() const { return frames_.Error(); }

private:
    cache_io::FramesFile frames_{"sample", ByteOrder::Little};
};

// `ept play`'s writer: one PC2 file per animated object, its start frame the first frame written
// and its sample rate the step.
std::unique_ptr<FrameWriter> PlayWriter(const CacheFormat& format);
std::unique_ptr<cache_io::FrameReader> ImportReader();

}  // namespace app::pc2
