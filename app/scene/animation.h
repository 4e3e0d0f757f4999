// The host's animation: evaluating a document at a time calls every track's evaluation with the
// keys around that time. The scripting side of playback, for tests and the command line; the table
// entries the module calls live with the scene.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace app::animation {

// What a track is given at time t: of its sequence's keys, sorted by time (equal times in insertion
// order), (none, first) before the first key, (last, none) at or after the last, otherwise key k
// with t_k <= t < t_k+1 and the next one, x = (t - t_k) / (t_k+1 - t_k). x is 0 with one key. The
// sequence's start and end play no part.
struct KeysAtTime {
    EptNode* first = nullptr;
    EptNode* second = nullptr;
    double x = 0.0;
};
KeysAtTime KeysAt(EptNode* sequence, double seconds);

// A host time in seconds.
double Seconds(EptTime time);

// Evaluates every track of every object of the document (objects in document order, children after
// their parent, tracks in the order they were inserted, so a later track overwrites an earlier one)
// with the track's first sequence. A track without a sequence, or whose type has no evaluation, is
// left out.
void EvaluateDocument(EptDocument* document, EptTime time);
// At frame / the document's frame rate.
void EvaluateDocument(EptDocument* document, double frame);

}  // namespace app::animation
