// The frames of a range: steps that land a rounding error short of the last frame still reach it,
// and a range of a billion frames gets neither one frame more nor one past its last.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "app/playback/playback.h"

namespace {

using app::playback::FrameAt;
using app::playback::FrameCount;
using app::playback::Range;

TEST(FrameRangeTest, CountsEveryFrameUpToTheLastAndNoneBeyond) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        Range range;
        std::size_t frames;
    };
    const std::vector<Case> cases = {
        {"one frame", {3, 3, 1}, 1},
        {"whole steps", {0, 47, 1}, 48},
        {"half steps", {0.5, 2, 0.5}, 4},
        {"tenths that add up short of the last", {0, 0.7, 0.1}, 8},
        {"thirds", {0, 1, 1.0 / 3}, 4},
        {"a last frame between two steps", {0, 2.5, 1}, 3},
        {"a billion steps", {0, 1e9, 1}, 1000000001},
        {"a billion steps and a half", {0, 999999999.5, 1}, 1000000000},
        {"a billion steps from far away", {-5e8, 5e8, 1}, 1000000001},
        {"the most frames", {0, 2147483646, 1}, 2147483647},
        {"one frame more than the most", {0, 2147483647, 1}, 0},
        {"the wrong way round", {5, 2, 1}, 0},
        {"a step of 0", {0, 2, 0}, 0},
        {"a step below 0", {0, 2, -1}, 0},
        {"a step that is no number", {0, 2, nan}, 0},
        {"a last frame that is no number", {0, nan, 1}, 0},
    };
    for (const Case& c : cases) {
        const std::size_t frames = FrameCount(c.range);
        EXPECT_EQ(frames, c.frames) << c.name;
        // The last frame counted is the range's own, give or take a rounding error, never past it.
        if (frames > 0) {
            EXPECT_LE(FrameAt(c.range, frames - 1), c.range.last + 1e-6 * c.range.step) << c.name;
        }
    }
}

}  // namespace
