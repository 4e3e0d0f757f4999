// The host's animation: evaluating a document at a time calls every track's evaluation with the
// keys around that time. The scripting side of playback, for tests and the command line; the table
// entries the module calls live with the scene.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace app::animation {

// What a track is given at time t: the keys k and k+1 of its sequence with t_k <= t < t_k+1.
// Keys are in the one key order (key_order.h), those without a place in time left out; the
// sequence's start and end play no part.
// x = (t - t_k) / (t_k+1 - t_k); (none, first) before the first key, (last, none) from the last on.
// x is 0 with one key.
struct KeysAtTime {
    EptNode* first = nullptr;
    EptNode* second = nullptr;
    double x = 0.0;
};
KeysAtTime KeysAt(EptNode* sequence, double seconds);

// A host time in seconds.
double Seconds(EptTime time);

// Evaluates every track of every object with its first sequence, in document order.
// Children come after their parent and tracks in insertion order: a later track overwrites an earlier.
// A track without a sequence, or whose type has no evaluation, is left out.
void EvaluateDocument(EptDocument* document, EptTime time);
// At frame / the document's frame rate.
void EvaluateDocument(EptDocument* document, double frame);

}  // namespace app::animation
