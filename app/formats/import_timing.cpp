/*
 * Finds the whole frame rate that a list of sample times keeps to, if there is one, and prints
 * numbers for notes on timing.
 */
#include "app/formats/import_timing.h"

#include <cmath>
#include <sstream>

namespace app::import_timing {

int32_t RateOfTimes(const std::vector<float>& times) {
    if (times.size() < 2) return 0;
    const double first = static_cast<double>(times[1]) - times[0];
    // Written as negations so that a NaN fails too; the bound keeps the rounded rate within
    // int32_t.
    if (!(first > 0) || !(1.0 / first <= 1e6)) return 0;
    const auto rate = static_cast<int32_t>(std::lround(1.0 / first));
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double frames = (static_cast<double>(times[i]) - times[i - 1]) * rate;
        if (!(std::fabs(frames - 1.0) <= FrameTolerance)) return 0;
    }
    return rate;
}

std::string Shown(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace app::import_timing
