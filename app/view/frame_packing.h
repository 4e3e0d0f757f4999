// The frames of a view page packed without loss, a frame at a time. Each 32-bit value is taken as
// its bit pattern and stands as its difference (modulo 2^32) from a prediction made of the frames
// before it: the value one frame back plus the change from two frames back to one (the first frame
// predicts 0, the second the first frame). The differences are split into byte planes, one plane a
// byte position and coordinate (all the points' byte 0 of x, then of y, of z, then byte 1 of x ...),
// which gathers the bytes that repeat, and the planes are gzip-compressed, a plane that would not
// shrink stored as it is. The page reverses every step exactly, so the floats it draws are the bits
// that were packed.
//
// Predicting needs the frames in order; compressing a frame's differences needs nothing else, so
// frames can be compressed on as many threads as there are compressors, and the bytes come out the
// same whichever compressor packs a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace app {

// The differences of each frame from its prediction, frame after frame.
class FramePrediction {
public:
    // The next frame, count points: its 3 * count differences into `differences` (resized). Every
    // frame of one prediction has the same count.
    void Next(const EptPoint* points, std::size_t count, std::vector<uint32_t>& differences);

private:
    std::vector<uint32_t> last_;    // one frame back
    std::vector<uint32_t> before_;  // two frames back
    std::size_t frames_ = 0;        // frames predicted so far
};

// A frame's differences as gzip'd byte planes. One compressor serves one thread at a time.
class FrameCompressor {
public:
    FrameCompressor() = default;
    ~FrameCompressor();
    FrameCompressor(const FrameCompressor&) = delete;
    FrameCompressor& operator=(const FrameCompressor&) = delete;

    // The differences of a frame of count points into `packed` (its earlier content replaced).
    // False when the compressor could not be had (no memory).
    bool Pack(const std::vector<uint32_t>& differences, std::size_t count, std::string& packed);

private:
    std::vector<unsigned char> planes_;
    std::string tried_;       // a plane's first bytes deflated
    void* stream_ = nullptr;  // the page's gzip stream, kept from frame to frame
    void* trial_ = nullptr;   // a raw stream that tells whether a plane shrinks
};

}  // namespace app
