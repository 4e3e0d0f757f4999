// The one order of a sequence's keys, the one the tracks play them in: by time, equal times in the
// order they were inserted. Evaluation, every listing and every count of keys goes through it.
// The order is kept as keys come while they come in it (as the track filler and saved scenes give
// them), and made anew by one sort at the next reading after a key came out of order: a sequence of
// a million keys costs n log n however they come, never a search of the list per key.
#pragma once

#include <vector>

#include "host/host_api.h"

namespace app::scene {

// Whether a comes before b. Compared exactly, whatever sign the denominators have; a time without
// a place in time comes after every time that has one.
bool TimeBefore(EptTime a, EptTime b);

// Whether the time has a place in time: a numerator that is a number over a finite denominator
// that is not 0.
bool HasPlaceInTime(EptTime time);

// The sequence's keys in time order, equal times in insertion order; the keys stay the sequence's.
// Valid until a key of the sequence is inserted or timed. Allocates nothing.
const std::vector<EptNode*>& KeysInTimeOrder(EptNode* sequence);

// A key just inserted as the sequence's newest child, with room for it in the time order.
// Allocates nothing.
void AddToTimeOrder(EptNode* sequence, EptNode* key);

// Gives the key, loose or inserted, its time, keeping its sequence's order. Allocates nothing.
void RetimeInTimeOrder(EptNode* key, EptTime time);

}  // namespace app::scene
