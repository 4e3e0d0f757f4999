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

void AddToTimeOrder(EptNode* sequence, EptNode* key) {
    std::vector<EptNode*>& keys = sequence->keysInTimeOrder;
    if (!keys.empty() && KeyBefore(key, keys.back())) sequence->keysInOrder = false;
    keys.push_back(key);
}

void RetimeInTimeOrder(EptNode* key, EptTime time) {
    EptNode* const sequence = key->parent;
    if (!sequence || !sequence->keysInOrder) {
        key->time = time;
        return;
    }
    // Found by the time it has, which the list is in order of; it stays in order when the new time
    // keeps it between its neighbours.
    std::vector<EptNode*>& keys = sequence->keysInTimeOrder;
    const auto at = std::lower_bound(keys.begin(), keys.end(), key, KeyBefore);
    key->time = time;
    const bool inPlace = at != keys.end() && *at == key &&
                         (at == keys.begin() || KeyBefore(*(at - 1), key)) &&
                         (at + 1 == keys.end() || KeyBefore(key, *(at + 1)));
    if (!inPlace) sequence->keysInOrder = false;
}

const std::vector<EptNode*>& KeysInTimeOrder(EptNode* sequence) {
    // KeyBefore orders every two keys of a sequence (their places of insertion differ), so any sort
    // gives the stable sort's order.
    if (!sequence->keysInOrder) {
        std::sort(sequence->keysInTimeOrder.begin(), sequence->keysInTimeOrder.end(), KeyBefore);
        sequence->keysInOrder = true;
    }
    return sequence->keysInTimeOrder;
}

}  // namespace app::scene
