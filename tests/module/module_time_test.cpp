// MakeTime: host times from a frame and a rate, rounded, signed and reduced.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/time_value.h"

namespace {

TEST(MakeTime, RoundsSignsAndReduces) {
    constexpr double Big = 2147483648.0;  // from here on the reduction works on floating remainders
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double frame, rate;
        float numerator, denominator;
    };
    const Case cases[] = {
        {0, 30, 0, 1},
        {30, 30, 1, 1},
        {15, 30, 1, 2},
        {48, 24, 2, 1},
        {7, 24, 7, 24},
        {-15, 30, -1, 2},  // signs differ: the numerator is negative
        {15, -30, -1, 2},
        {-15, -30, 1, 2},  // signs agree
        {2.4, 30, 1, 15},  // 2.4 rounds to 2
        {2.5, 30, 1, 10},  // halves round away from zero: 3/30
        {-2.5, 30, -1, 10},
        {6, 4.49, 3, 2},  // the rate rounds as well
        {0.4, 30, 0, 1},  // a frame that rounds to 0
        {-0.4, 30, 0, 1},
        {5, 0.4, 0, 1},  // a rate that rounds to 0
        {5, 0, 0, 1},
        {2147483647, 2147483647, 1, 1},
        {2147483646, 1073741823, 2, 1},
        {3 * Big, 2 * Big, 3, 2},
        {2 * Big, 6, 2147483648.0f, 3},  // 4294967296 / 6 = 2147483648 / 3
        {-4 * Big, 2, -4 * Big / 2, 1},
        {1e15, 1e12, 1000, 1},
        {nan, 30, 0, 1},
        {30, nan, 0, 1},
        {infinity, 30, 0, 1},
        {30, -infinity, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MakeTime(" << c.frame << ", " << c.rate << ")");
        const host::TimeValue time = host::MakeTime(c.frame, c.rate);
        EXPECT_EQ(time.numerator, c.numerator);
        EXPECT_EQ(time.denominator, c.denominator);
    }
}

}  // namespace
