#include "host/time_value.h"

#include <cmath>
#include <cstdint>

namespace host {
namespace {

constexpr double WholeNumberLimit = 2147483648.0;  // below it, Euclid runs on whole numbers
constexpr double Negligible = 0.001;

double WholeDivisor(double a, double b) {
    auto x = static_cast<uint32_t>(a);
    auto y = static_cast<uint32_t>(b);
    while (y != 0) {
        const uint32_t r = x % y;
        x = y;
        y = r;
    }
    return x;
}

// Beyond 32-bit magnitudes: remainders until one is negligible; the divisor that gave it is the gcd.
double FloatingDivisor(double a, double b) {
    for (;;) {
        const double r = std::fmod(a, b);
        if (r <= Negligible) return b;
        a = b;
        b = r;
    }
}

}  // namespace

TimeValue MakeTime(double frame, double rate) {
    double numerator = std::floor(std::fabs(frame) + 0.5);
    double denominator = std::floor(std::fabs(rate) + 0.5);
    // Written so that NaN lands here too; infinities would never reach a negligible remainder.
    if (!(numerator >= Negligible) || !(denominator >= Negligible) || std::isinf(numerator) ||
        std::isinf(denominator)) {
        return TimeValue{0.0f, 1.0f};
    }
    const double divisor = numerator < WholeNumberLimit && denominator < WholeNumberLimit
                               ? WholeDivisor(numerator, denominator)
                               : FloatingDivisor(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;
    if ((frame < 0) != (rate < 0)) numerator = -numerator;
    return TimeValue{static_cast<float>(numerator), static_cast<float>(denominator)};
}

}  // namespace host
