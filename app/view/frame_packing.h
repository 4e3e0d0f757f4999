// The frames of a view page packed without loss, a frame at a time. Each 32-bit value is taken as
// its bit pattern and stands as its difference (modulo 2^32) from a prediction made of the frames
// before it: the value one frame back plus the change from two frames back to one (the first frame
// predicts 0, the second the first frame). The differences are split into byte planes, one plane a
// byte position and coordinate (all the points' byte 0 of x, then of y, of z, then byte 1 of x ...),
// which gathers the bytes that repeat, and the planes are gzip-compressed. The page reverses every
// step exactly, so the floats it draws are the bits that were packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace app {

class FramePacker {
public:
    FramePacker() = default;
    ~FramePacker();
    FramePacker(const FramePacker&) = delete;
    FramePacker& operator=(const FramePacker&) = delete;

    // The next frame, count points, packed into `packed` (its earlier content replaced). Every frame
    // of one packer has the same count. False when the compressor could not be had (no memory).
    bool Pack(const EptPoint* points, std::size_t count, std::string& packed);

private:
    std::vector<uint32_t> last_;    // one frame back
    std::vector<uint32_t> before_;  // two frames back
    std::vector<unsigned char> planes_;
    std::size_t packed_ = 0;  // frames packed so far
    void* stream_ = nullptr;  // the compressor, kept from frame to frame
};

}  // namespace app
