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

namespace {
// By time, equal times by insertion: the order a stable sort of the keys as inserted gives.
bool KeyBefore(EptNode* a, EptNode* b) {
    const EptTime at = KeyTime(a), bt = KeyTime(b);
    if (TimeBefore(at, bt)) return true;
    return !TimeBefore(bt, at) && a->insertedAs < b->insertedAs;
}
}  // namespace

void PlaceInTimeOrder(EptNode* sequence, EptNode* key) {
    std::vector<EptNode*>& keys = sequence->keysInTimeOrder;
    const auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) return;
    // Out to the back, then in before the first key it comes before; the others keep their order.
    std::rotate(at, at + 1, keys.end());
    const auto place = std::upper_bound(keys.begin(), keys.end() - 1, key, KeyBefore);
    std::rotate(place, keys.end() - 1, keys.end());
}

const std::vector<EptNode*>& KeysInTimeOrder(EptNode* sequence) { return sequence->keysInTimeOrder; }

}  // namespace app::scene
