#include "app/view/frame_packing.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace app {
namespace {

// The fastest level: the planes leave little for a slower search to find, and the page is written
// in no more time than its values take to move.
constexpr int Level = 1;
// A gzip header and trailer round the deflate stream, as the page's gunzip reads it.
constexpr int GzipWindow = 16 + 15;
constexpr int MemoryLevel = 8;

// What deflate takes in one call.
constexpr std::size_t LargestRun = std::size_t{1} << 30;

}  // namespace

FramePacker::~FramePacker() {
    if (!stream_) return;
    auto* stream = static_cast<z_stream*>(stream_);
    deflateEnd(stream);
    delete stream;
}

bool FramePacker::Pack(const EptPoint* points, std::size_t count, std::string& packed) {
    if (!stream_) {
        auto* stream = new (std::nothrow) z_stream{};
        if (!stream) return false;
        if (deflateInit2(stream, Level, Z_DEFLATED, GzipWindow, MemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
            delete stream;
            return false;
        }
        stream_ = stream;
    } else if (deflateReset(static_cast<z_stream*>(stream_)) != Z_OK) {
        return false;
    }
    auto* stream = static_cast<z_stream*>(stream_);

    const std::size_t values = 3 * count;
    if (packed_ == 0) last_.assign(values, 0);
    if (packed_ <= 1) before_ = last_;  // the second frame predicts the first, unchanged
    planes_.resize(4 * values);
    const float* const coordinates = &points->x;
    for (std::size_t i = 0; i < values; ++i) {
        // A number, not bytes in memory: the planes come out the same on every machine.
        const uint32_t bits = std::bit_cast<uint32_t>(coordinates[i]);
        const uint32_t difference = bits - (2 * last_[i] - before_[i]);
        before_[i] = last_[i];
        last_[i] = bits;
        // Byte b of coordinate c of point p goes to plane 3 * b + c, at place p.
        const std::size_t at = (i % 3) * count + i / 3;
        for (std::size_t b = 0; b < 4; ++b) planes_[b * values + at] = static_cast<unsigned char>(difference >> (8 * b));
    }
    ++packed_;

    packed.clear();
    std::size_t in = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t offered = std::min(planes_.size() - in, LargestRun);
        stream->next_in = planes_.data() + in;
        stream->avail_in = static_cast<uInt>(offered);
        const std::size_t start = packed.size();
        const std::size_t room = std::min<std::size_t>(deflateBound(stream, static_cast<uLong>(offered)), LargestRun);
        packed.resize(start + room);
        stream->next_out = reinterpret_cast<Bytef*>(packed.data() + start);
        stream->avail_out = static_cast<uInt>(room);
        const bool last = in + offered == planes_.size();
        status = deflate(stream, last ? Z_FINISH : Z_NO_FLUSH);
        in += offered - stream->avail_in;
        packed.resize(start + room - stream->avail_out);
    }
    return status == Z_STREAM_END;
}

}  // namespace app
