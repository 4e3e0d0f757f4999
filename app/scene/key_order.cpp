#include "app/scene/key_order.h"

#include <algorithm>
#include <cmath>

#include "app/scene/scene.h"

namespace app::scene {

bool HasPlaceInTime(EptTime time) {
    return time.denominator != 0 && std::isfinite(time.denominator) && !std::isnan(time.numerator);
}

bool TimeBefore(EptTime a, EptTime b) {
    if (!HasPlaceInTime(a)) return false;
    if (!HasPlaceInTime(b)) return true;
    // With both denominators above 0, a/b < c/d is a*d < c*b. Products of two floats are exact in a
    // double, so no two different times compare equal.
    const double aNumerator = a.denominator < 0 ? -double(a.numerator) : a.numerator;
    const double bNumerator = b.denominator < 0 ? -double(b.numerator) : b.numerator;
    return aNumerator * std::abs(double(b.denominator)) < bNumerator * std::abs(double(a.denominator));
}

std::vector<EptNode*> KeysInTimeOrder(EptNode* sequence) {
    std::vector<EptNode*> keys = Children(sequence);
    std::stable_sort(keys.begin(), keys.end(),
                     [](EptNode* a, EptNode* b) { return TimeBefore(KeyTime(a), KeyTime(b)); });
    return keys;
}

}  // namespace app::scene
