#include "app/scene/animation.h"

#include <algorithm>
#include <vector>

#include "app/scene/key_order.h"
#include "app/scene/scene.h"

namespace app::animation {
namespace {

// The values a point-cache track does not read are passed as 0.
void EvaluateTrack(EptNode* track, EptDocument* document, EptObject* object, double seconds) {
    const EptTrackEvaluateEntry evaluate = track->record.Evaluate;
    if (!evaluate || !track->object) return;
    const std::vector<EptNode*>& sequences = scene::Children(track);
    if (sequences.empty()) return;
    EptNode* const sequence = sequences.front();
    const KeysAtTime keys = KeysAt(sequence, seconds);
    evaluate(track->object, 0, document, object, sequence, 0, 0, 0, static_cast<float>(keys.x), keys.first,
             keys.second, 0);
}

void EvaluateObjects(const std::vector<EptObject*>& objects, EptDocument* document, double seconds) {
    for (EptObject* object : objects) {
        // A copy: an evaluation may not add tracks, but the list must not move under the loop.
        const std::vector<EptNode*> tracks = scene::Tracks(object);
        for (EptNode* track : tracks) EvaluateTrack(track, document, object, seconds);
        EvaluateObjects(scene::Children(object), document, seconds);
    }
}

}  // namespace

double Seconds(EptTime time) {
    return static_cast<double>(time.numerator) / static_cast<double>(time.denominator);
}

KeysAtTime KeysAt(EptNode* sequence, double seconds) {
    const std::vector<EptNode*>& keys = scene::KeysInTimeOrder(sequence);
    // Keys without a place in time come last; they play at no time.
    const auto placed = std::partition_point(
        keys.begin(), keys.end(), [](EptNode* key) { return scene::HasPlaceInTime(scene::KeyTime(key)); });
    if (placed == keys.begin()) return {};
    EptNode* const firstKey = keys.front();
    EptNode* const lastKey = *(placed - 1);
    // Written so that a time that is not a number counts as before the first key.
    if (!(seconds >= Seconds(scene::KeyTime(firstKey)))) return {nullptr, firstKey, 0.0};
    if (seconds >= Seconds(scene::KeyTime(lastKey))) return {lastKey, nullptr, 0.0};
    // The last key at or before t; the one after it is then later than t.
    const auto after = std::upper_bound(keys.begin(), placed, seconds, [](double t, EptNode* key) {
        return t < Seconds(scene::KeyTime(key));
    });
    EptNode* const next = *after;
    EptNode* const key = *(after - 1);
    const double start = Seconds(scene::KeyTime(key));
    const double end = Seconds(scene::KeyTime(next));
    return {key, next, (seconds - start) / (end - start)};
}

void EvaluateDocument(EptDocument* document, EptTime time) {
    EvaluateObjects(scene::Objects(document), document, Seconds(time));
}

void EvaluateDocument(EptDocument* document, double frame) {
    EvaluateObjects(scene::Objects(document), document, frame / scene::FrameRate(document));
}

}  // namespace app::animation
