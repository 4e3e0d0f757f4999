// What the readers and writers of the exchange formats (PC2, MDD) share: size arithmetic that
// cannot overflow, and whole-file reads checked against a header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "app/files/replacing_writer.h"
#include "app/formats/byte_order.h"
#include "app/formats/import_timing.h"
#include "host/host_api.h"

namespace app::cache_io {

// a * b + c in 64 bits; false when it does not fit.
bool SizeOf(uint64_t a, uint64_t b, uint64_t c, uint64_t& out);

// An open file read front to back, whose length is known before anything is read.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& file, std::string& error);
    uint64_t Length() const { return length_; }
    // Exactly size bytes, or false with error set.
    bool Read(void* out, std::size_t size, std::string& error);

private:
    int fd_ = -1;
    uint64_t length_ = 0;
};

// The reason to refuse a file whose header announces `announced` bytes, checked before any is taken.
// Empty when the file's `length` holds them and the memory they need at once, `held` bytes, stays
// within memoryCap, the most the host lets a reader of outside input take for one file (the
// caller asks the host's memory service: formats know no service).
std::string RefusalOfSize(bool overflowed, uint64_t announced, uint64_t length, uint64_t held,
                          uint64_t memoryCap);
// The warning for a file longer than its header announces, or empty.
std::string WarningOfTrailingBytes(uint64_t announced, uint64_t length);

// "the header announces <count> <what>" for a count that no reader takes (0 or below); else empty.
std::string RefusalOfCount(int32_t count, const char* what);

// Reads count points of x, y, z into out, converted from the file's byte order in place.
bool ReadPoints(InputFile& file, ByteOrder order, EptPoint* out, std::size_t count, std::string& error);
// The same into out, resized to count first.
bool ReadPoints(InputFile& file, ByteOrder order, int32_t count, std::vector<EptPoint>& out,
                std::string& error);
// The frames of a cache file after its header, read one at a time, each of the same point count.
class FrameReader {
public:
    virtual ~FrameReader() = default;  // the formats' readers are held and deleted through this class
    // Opens the file and checks its header against its length, with memoryCap (the host's memory
    // cap) applied to one frame. False, with a one-line reason in error, for a file the format
    // refuses; warning tells of bytes past the frames, which are not read.
    virtual bool Open(const std::string& file, uint64_t memoryCap, std::string& error,
                      std::string& warning) = 0;
    // What point files made of the frames, one frame apart from frame 0, keep of the cache's time.
    virtual std::vector<TimeNote> TimeNotes(const ImportRate& rate) const = 0;
    int32_t PointCount() const { return pointCount_; }
    int32_t FrameCount() const { return frameCount_; }
    // The next frame into out, resized to the point count. False, with error set, once every
    // announced frame was read or when the file gives less than its header announced.
    bool Next(std::vector<EptPoint>& out, std::string& error);

protected:
    // Clears error and warning, opens file and reads its first headerSize bytes into header. False
    // with "too short for <headerName> (<n> bytes)" for a file shorter than its header, or why it
    // cannot be read.
    bool OpenHeader(const std::string& file, const char* headerName, std::size_t headerSize,
                    unsigned char* header, std::string& error, std::string& warning);
    // Expects the frames a header announced, once its counts were taken: after headerSize bytes,
    // frameCount frames of pointCount points and frameExtra bytes more each. False, with error set,
    // when the file is shorter or the memory they need passes memoryCap (all the frames at once
    // when whole, else one); warning tells of bytes past them.
    bool ExpectFrames(ByteOrder order, int32_t pointCount, int32_t frameCount, uint64_t headerSize,
                      uint64_t frameExtra, bool whole, uint64_t memoryCap, std::string& error,
                      std::string& warning);
    InputFile input;

private:
    ByteOrder order_ = ByteOrder::Little;
    int32_t pointCount_ = 0;
    int32_t frameCount_ = 0;
    int32_t read_ = 0;
};

// Every frame of an opened reader into frames. False, with error set and warning cleared, when the
// file gives less than announced.
bool ReadAllFrames(FrameReader& reader, std::vector<std::vector<EptPoint>>& frames, std::string& error,
                   std::string& warning);

// Writes count points in the given byte order.
bool WritePoints(ReplacingWriter& writer, ByteOrder order, const EptPoint* points, std::size_t count);

// Adds every frame to a format's writer that `opened`, then finishes it.
// False when anything failed, with the writer's reason in error, or `fallback` when it gave none.
template <typename Writer>
bool WriteFrames(Writer& writer, bool opened, const std::vector<std::vector<EptPoint>>& frames,
                 const char* fallback, std::string& error) {
    bool written = opened;
    for (std::size_t i = 0; written && i < frames.size(); ++i)
        written = writer.Add(frames[i].data(), frames[i].size());
    written = written && writer.Finish();
    error = writer.Error().empty() && !written ? fallback : writer.Error();
    return written;
}

// Reads a whole cache through one of the formats' readers: open(reader) opens the file and checks
// its header, fill(reader, cache) takes the frames. error and warning are cleared first; out is set
// only when all of it was read. Memory that runs out while the file's points are taken fails the read
// of that file, not the program.
template <typename Reader, typename Cache, typename Open, typename Fill>
bool ReadCache(Cache& out, std::string& error, std::string& warning, Open open, Fill fill) {
    error.clear();
    warning.clear();
    try {
        Reader reader;
        if (!open(reader)) return false;
        Cache cache;
        if (!fill(reader, cache)) return false;
        out = std::move(cache);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory for its points";
        return false;
    }
}

// What the formats' writers share: a header, then the announced frames of one point count, whole or not.
// The first failure is the one Error() names, and removes the file.
// `unit` is what the format calls a frame in its messages ("frame", "sample").
class FramesFile {
public:
    FramesFile(const char* unit, ByteOrder order) : unit_(unit), order_(order) {}

    // Forgets any earlier file and failure and expects frameCount frames of pointCount points.
    void Expect(int32_t pointCount, std::size_t frameCount);
    // Opens the file and writes the header, made by the format.
    bool Begin(const std::string& file, const std::string& header);
    bool Add(const EptPoint* points, std::size_t count);
    bool Finish();  // false when fewer frames came than announced, or anything failed
    bool Fail(std::string reason);
    const std::string& Error() const { return error_; }

private:
    ReplacingWriter out_;
    std::string error_;
    const char* unit_;
    ByteOrder order_;
    int32_t pointCount_ = 0;
    std::size_t frameCount_ = 0;
    std::size_t added_ = 0;
    bool failed_ = false;
};

}  // namespace app::cache_io
