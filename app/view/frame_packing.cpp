#include "app/view/frame_packing.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <new>

namespace app {
namespace {

// The fastest level: the planes leave little for a slower search to find.
constexpr int Level = 1;
// A gzip header and trailer round the deflate stream, as the page's gunzip reads it.
constexpr int GzipWindow = 16 + 15;
constexpr int RawWindow = -15;
constexpr int MemoryLevel = 8;

// A plane whose first 4 KiB deflate to more than 31/32 of their size is stored as it is: its bytes
// are noise to deflate (the low bytes of a moving coordinate), and finding that out takes deflate
// longer than any other plane.
constexpr std::size_t TrialBytes = 4096;
constexpr std::size_t KeptOf32 = 31;

// Four bytes of three coordinates.
constexpr std::size_t PlaneCount = 12;

// What deflate takes in one call.
constexpr std::size_t LargestRun = std::size_t{1} << 30;

z_stream* NewStream(int window) {
    auto* stream = new (std::nothrow) z_stream{};
    if (!stream) return nullptr;
    if (deflateInit2(stream, Level, Z_DEFLATED, window, MemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete stream;
        return nullptr;
    }
    return stream;
}

void EndStream(void* stream) {
    if (!stream) return;
    deflateEnd(static_cast<z_stream*>(stream));
    delete static_cast<z_stream*>(stream);
}

// Deflates size bytes onto the end of packed; with a flush other than Z_NO_FLUSH, until deflate has
// given out all it holds. The answer is deflate's last status, Z_OK where deflate had nothing to do.
int Deflate(z_stream* stream, const unsigned char* bytes, std::size_t size, int flush, std::string& packed) {
    std::size_t in = 0;
    for (;;) {
        const std::size_t offered = std::min(size - in, LargestRun);
        stream->next_in = const_cast<unsigned char*>(bytes + in);
        stream->avail_in = static_cast<uInt>(offered);
        const std::size_t start = packed.size();
        const std::size_t room =
            std::min<std::size_t>(deflateBound(stream, static_cast<uLong>(offered)) + 64, LargestRun);
        packed.resize(start + room);
        stream->next_out = reinterpret_cast<Bytef*>(packed.data() + start);
        stream->avail_out = static_cast<uInt>(room);
        const bool last = in + offered == size;
        const int status = deflate(stream, last ? flush : Z_NO_FLUSH);
        in += offered - stream->avail_in;
        const bool full = stream->avail_out == 0;
        packed.resize(start + room - stream->avail_out);
        if (status != Z_OK && status != Z_BUF_ERROR) return status;
        if (last && stream->avail_in == 0 && (flush == Z_NO_FLUSH || !full)) return Z_OK;
    }
}

}  // namespace

void FramePrediction::Next(const EptPoint* points, std::size_t count, std::vector<uint32_t>& differences) {
    const std::size_t values = 3 * count;
    if (frames_ == 0) last_.assign(values, 0);
    if (frames_ <= 1) before_ = last_;  // the second frame predicts the first, unchanged
    differences.resize(values);
    // A mesh without points comes as no array at all, and is drawn as nothing.
    const float* const coordinates = values == 0 ? nullptr : &points->x;
    for (std::size_t i = 0; i < values; ++i) {
        // A number, not bytes in memory: the planes come out the same on every machine.
        const uint32_t bits = std::bit_cast<uint32_t>(coordinates[i]);
        differences[i] = bits - (2 * last_[i] - before_[i]);
        before_[i] = last_[i];
        last_[i] = bits;
    }
    ++frames_;
}

FrameCompressor::~FrameCompressor() {
    EndStream(stream_);
    EndStream(trial_);
}

bool FrameCompressor::Pack(const std::vector<uint32_t>& differences, std::size_t count, std::string& packed) {
    if (!stream_) stream_ = NewStream(GzipWindow);
    if (!trial_) trial_ = NewStream(RawWindow);
    auto* const stream = static_cast<z_stream*>(stream_);
    auto* const trial = static_cast<z_stream*>(trial_);
    if (!stream || !trial || deflateReset(stream) != Z_OK ||
        deflateParams(stream, Level, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    // Byte b of coordinate c of point p goes to plane 3 * b + c, at place p.
    const std::size_t values = 3 * count;
    planes_.resize(4 * values);
    for (std::size_t c = 0; c < 3; ++c) {
        unsigned char* const plane0 = planes_.data() + c * count;
        for (std::size_t p = 0; p < count; ++p) {
            const uint32_t difference = differences[3 * p + c];
            for (std::size_t b = 0; b < 4; ++b)
                plane0[b * values + p] = static_cast<unsigned char>(difference >> (8 * b));
        }
    }

    packed.clear();
    int level = Level;
    for (std::size_t plane = 0; plane < PlaneCount; ++plane) {
        const unsigned char* const bytes = planes_.data() + plane * count;
        // Deflate the plane's first bytes alone to see whether it shrinks.
        const std::size_t sample = std::min(count, TrialBytes);
        tried_.clear();
        if (deflateReset(trial) != Z_OK || Deflate(trial, bytes, sample, Z_FINISH, tried_) != Z_STREAM_END)
            return false;
        const bool shrinks = 32 * tried_.size() <= KeptOf32 * sample;
        const int wanted = shrinks ? Level : Z_NO_COMPRESSION;
        if (wanted != level) {
            // What the stream holds goes out under the level it came in at.
            if (Deflate(stream, bytes, 0, Z_BLOCK, packed) != Z_OK ||
                deflateParams(stream, wanted, Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            level = wanted;
        }
        const bool last = plane + 1 == PlaneCount;
        if (Deflate(stream, bytes, count, last ? Z_FINISH : Z_NO_FLUSH, packed) !=
            (last ? Z_STREAM_END : Z_OK))
            return false;
    }
    return true;
}

}  // namespace app
