// The one order of a sequence's keys, the one the tracks play them in: by time, equal times in the
// order they were inserted. Evaluation, every listing and every count of keys goes through it.
// The scene keeps each sequence's keys in this order as they come, so no reader sorts.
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
// Kept in order as keys are inserted and timed, so reading it costs nothing; the list changes when
// a key of the sequence is inserted or timed.
const std::vector<EptNode*>& KeysInTimeOrder(EptNode* sequence);

// Moves a key of the sequence, already in its time-ordered list, to its place there after its
// time or its insertion changed. Allocates nothing.
void PlaceInTimeOrder(EptNode* sequence, EptNode* key);

}  // namespace app::scene
