// MDD point caches, the other exchange format of animation packages: 32-bit big-endian values, the
// frame count, the point count, one time in seconds per frame, then x y z per point per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/formats/cache_io.h"
#include "app/formats/frame_writer.h"
#include "host/host_api.h"

namespace app::mdd {

struct Cache {
    std::vector<float> times;                   // seconds, one per frame
    std::vector<std::vector<EptPoint>> frames;  // each of the same point count
};

// Reads the frames the header announces (some packages write a rest frame first and count it).
// False, with a one-line reason in error, for a file that announces no frames or no points,
// is shorter than announced, or would need more memory than memoryCap
// (the host's memory cap).
// A file longer than announced reads as announced, with warning set.
bool Read(const std::string& file, uint64_t memoryCap, Cache& out, std::string& error, std::string& warning);

// An MDD file read a frame at a time, so that only one frame is held (cache_io::FrameReader): Open
// reads the times and makes every check Read makes of the header against the file's length, with
// the memory cap applied to one frame, then Next gives the frames in order.
class Reader : public cache_io::FrameReader {
public:
    // False, with a one-line reason in error, for what Read refuses; warning as Read's.
    bool Open(const std::string& file, uint64_t memoryCap, std::string& error, std::string& warning) override;
    const std::vector<float>& Times() const { return times_; }  // seconds, one per frame
    // Times one frame apart at a whole rate are kept by a fill at that rate, a first time after 0 by
    // a play from its frame; other times are lost.
    std::vector<TimeNote> TimeNotes(const ImportRate& rate) const override;

private:
    friend bool Read(const std::string&, uint64_t, Cache&, std::string&, std::string&);
    bool Open(const std::string& file, bool whole, uint64_t memoryCap, std::string& error,
              std::string& warning);
    std::vector<float> times_;
};

// Writes the file whole or not at all (see cache_io::FramesFile).
// False, with error set, for a cache without points or frames, a time count other than the frame
// count, frames of different point counts, or a failed write.
bool Write(const std::string& file, const Cache& cache, std::string& error);

// The same a frame at a time: Open with every frame's time, Add a frame of pointCount points per time,
// then Finish.
class Writer {
public:
    bool Open(const std::string& file, const std::vector<float>& times, int32_t pointCount);
    bool Add(const EptPoint* points, std::size_t count) { return frames_.Add(points, count); }
    // False when fewer frames came than announced, or anything failed.
    bool Finish() { return frames_.Finish(); }
    const std::string& Error() const { return frames_.Error(); }

private:
    cache_io::FramesFile frames_{"frame", ByteOrder::Big};
};

// `ept play`'s writer: one MDD file per animated object, its times the frames written in seconds
// at the document's rate.
std::unique_ptr<FrameWriter> PlayWriter(const CacheFormat& format);
std::unique_ptr<cache_io::FrameReader> ImportReader();

}  // namespace app::mdd
