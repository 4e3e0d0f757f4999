// What the point files of an import keep of a cache's time. They play one frame apart from frame 0
// at the rate they are filled with; each format's reader says how its cache's own timing compares:
// kept by the rate of the fill, kept by the start frame of a later play, or lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TimeNote {
    enum class Kept {
        ByFillRate,          // value: the frame rate to fill at
        ByStartFrame,        // value: the frame to play back from
        Lost,                // nothing keeps it
        LostUnlessRestFrame  // lost, unless the first frame is a rest frame to leave out
    };
    Kept kept;
    std::string said;   // what the cache's timing is, in its format's terms
    std::string value;  // as the option that keeps it takes it
};

// At which rate the import's point files will be filled: the one the import was given, else the
// document's; and the first samples the import leaves out.
struct ImportRate {
    std::optional<int32_t> given;
    int32_t document = 30;
    std::size_t skipped = 0;
};

namespace import_timing {

// Times in float32 seconds are not exact frames (1 / 30 is not a float), so "one frame apart" allows
// this much of a frame either way.
inline constexpr double FrameTolerance = 1e-3;

// Frames per second at which times lie one frame apart, a whole number; 0 when there is none.
int32_t RateOfTimes(const std::vector<float>& times);

// A number as the lines show it: up to six significant digits.
std::string Shown(double value);

}  // namespace import_timing
}  // namespace app
