/*
 * Turns a request for frames into a checked range and steps a document through it, handing each
 * evaluated frame to a sink. Prepare checks the request's numbers, takes the tracks' own span when
 * no ends are given, and yields the range that CheckEnds and Evaluate work on. Counts rest on
 * FrameCountOf and positions on FrameAt, so the checks and the playback agree on which frames
 * exist. What is wrong goes into the caller's Problems.
 */
#include "app/playback/playback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/module_contract.h"

namespace app::playback {
namespace {

// The last frame reached by whole steps lands a rounding error short of last: a billionth of a step
// makes up for it, and a trillionth of the steps for counts so large that the quotient itself
// rounds; never near a whole frame, which a slack grown with the range's length once added.
double FrameCountOf(const Range& range) {
    // The comparisons are negated so that a NaN, for which they are false, also ends here with 0
    // frames.
    if (!(range.step > 0) || !(range.last >= range.first)) return 0;
    const double steps = (range.last - range.first) / range.step;
    // From 0 to 0.3 by 0.1 the quotient is just under 3; the slack lifts it over, so floor gives 3
    // and the count is 4: 0, 0.1, 0.2, 0.3. It stays a double because it may be too large for an
    // integer.
    return std::floor(steps + 1e-9 + steps * 1e-12) + 1;
}

// Starts inside out, first above last, so the first sequence met replaces both ends. Both are in
// frames, not seconds.
struct TrackRange {
    bool any = false;
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
};

// Widens range by every sequence of the object's point-cache tracks, unlike KeyFrameSpan, which
// reads a track's first sequence only. A sequence starting at 2 seconds at rate 25 gives frame 50.
void CollectRange(EptObject* object, int32_t rate, TrackRange& range) {
    for (EptNode* track : scene::Tracks(object)) {
        if (track->pluginId != PointCacheId) continue;
        for (EptNode* sequence : scene::Children(track)) {
            range.any = true;
            range.first = std::min(range.first, animation::Seconds(scene::SequenceStart(sequence)) * rate);
            range.last = std::max(range.last, animation::Seconds(scene::SequenceEnd(sequence)) * rate);
        }
    }
}

// A range of too many frames, with what its words need.
Problem TooMany(ProblemKind kind, Weight weight, const std::string& scene, const Range& range, double most) {
    // The count comes from FrameCountOf, since FrameCount would say 0 for just these ranges.
    return Problem(kind, weight, scene)
        .With(Figure::FirstFrame, range.first)
        .With(Figure::LastFrame, range.last)
        .With(Figure::Step, range.step)
        .With(Figure::Frames, FrameCountOf(range))
        .With(Figure::Most, most);
}

bool CheckRange(const Range& range, Problems& problems) {
    // The same limit as in FrameCount: a range that passes here never has its count turned into 0
    // for being too long. An empty range passes as well.
    if (FrameCountOf(range) <= static_cast<double>(MostFrames)) return true;
    problems.Add(TooMany(ProblemKind::TooManyFrames, Weight::BadRequest, {}, range, MostFrames));
    return false;
}

}  // namespace

std::size_t FrameCount(const Range& range) {
    // Compared before the cast, since converting a double that the integer type cannot hold is
    // undefined.
    const double count = FrameCountOf(range);
    // Past what a request may give (see CheckRange), and past what a size_t holds: none.
    return count <= static_cast<double>(MostFrames) ? static_cast<std::size_t>(count) : 0;
}

// Multiplies rather than adding up steps, so rounding errors do not pile up over a long range.
// First 10 and step 2.5 put index 4 at frame 20.
double FrameAt(const Range& range, std::size_t index) {
    return range.first + static_cast<double>(index) * range.step;
}

// Tells only the first thing wrong. The order matters: the ends are read only once both are known
// to be there, and compared only once both are finite.
bool CheckRequest(const Request& request, Problems& problems) {
    std::optional<Problem> wrong;
    if (!(request.step > 0) || !std::isfinite(request.step))
        wrong = Problem(ProblemKind::StepNotAboveZero, Weight::BadRequest).With(Figure::Step, request.step);
    else if (request.frameRate && *request.frameRate <= 0)
        wrong = Problem(ProblemKind::FrameRateNotAboveZero, Weight::BadRequest)
                    .With(Figure::FrameRate, *request.frameRate);
    else if (request.first.has_value() != request.last.has_value())
        wrong = Problem(ProblemKind::OnlyOneEnd, Weight::BadRequest);
    else if (request.first && !(std::isfinite(*request.first) && std::isfinite(*request.last)))
        wrong = Problem(ProblemKind::EndsNotNumbers, Weight::BadRequest);
    else if (request.first && *request.first > *request.last)
        wrong = Problem(ProblemKind::FirstAfterLast, Weight::BadRequest)
                    .With(Figure::FirstFrame, *request.first)
                    .With(Figure::LastFrame, *request.last);
    if (wrong) {
        problems.Add(std::move(*wrong));
        return false;
    }
    // Without ends there is nothing to count yet; Prepare counts once it knows the tracks' span.
    return !request.first || CheckRange({*request.first, *request.last, request.step}, problems);
}

std::optional<Range> Prepare(EptDocument* document, const Request& request, Problems& problems) {
    if (!CheckRequest(request, problems)) return std::nullopt;
    TrackRange tracks;
    for (EptObject* object : scene::AllObjects(document))
        CollectRange(object, scene::FrameRate(document), tracks);
    Range range{0, 0, request.step};
    if (request.first) {
        range.first = *request.first;
        range.last = *request.last;
    } else if (!tracks.any) {
        problems.Add({ProblemKind::NoPointCacheTrack, Weight::Failure, request.scene});
        return std::nullopt;
    } else if (!(tracks.last >= tracks.first)) {
        // There are sequences, but the latest end lies before the earliest start.
        problems.Add({ProblemKind::NoTrackFrames, Weight::Failure, request.scene});
        return std::nullopt;
    } else {
        range.first = tracks.first;
        range.last = tracks.last;
    }
    if (!CheckRange(range, problems)) return std::nullopt;
    // The lower limit holds only for a span taken from the tracks: 2,000,000 frames asked for by
    // their ends go through, the same number from the tracks does not.
    if (!request.first && FrameCountOf(range) > static_cast<double>(MostSceneFrames)) {
        problems.Add(
            TooMany(ProblemKind::TooManySceneFrames, Weight::Failure, request.scene, range, MostSceneFrames));
        return std::nullopt;
    }
    return range;
}

bool KeyFrameSpan(EptDocument* document, double& first, double& last) {
    bool any = false;
    const int32_t rate = scene::FrameRate(document);
    for (EptObject* object : scene::AllObjects(document)) {
        for (EptNode* track : scene::Tracks(object)) {
            if (track->pluginId != PointCacheId || scene::Children(track).empty()) continue;
            for (EptNode* key : scene::Children(scene::Children(track).front())) {
                const double frame = animation::Seconds(scene::KeyTime(key)) * rate;
                // The first key overwrites what the caller passed in, so the arguments need no
                // starting value; without a key they stay untouched.
                first = any ? std::min(first, frame) : frame;
                last = any ? std::max(last, frame) : frame;
                any = true;
            }
        }
    }
    return any;
}

void CheckEnds(EptDocument* document, const Range& range, const std::string& scene, Problems& problems) {
    double firstKey = 0, lastKey = 0;
    const std::size_t frames = FrameCount(range);
    if (frames == 0 || !KeyFrameSpan(document, firstKey, lastKey)) return;
    // The last frame the steps reach, not range.last: 0 to 10 by 4 plays 0, 4 and 8, so a last key
    // at 8 brings no warning.
    const double lastPlayed = FrameAt(range, frames - 1);
    if (range.first >= firstKey && lastPlayed <= lastKey) return;
    problems.Add(Problem(ProblemKind::FramesPastKeys, Weight::Warning, scene)
                     .With(Figure::FirstFrame, range.first)
                     .With(Figure::LastFrame, lastPlayed)
                     .With(Figure::FirstKey, firstKey)
                     .With(Figure::LastKey, lastKey));
}

bool Evaluate(EptDocument* document, const Range& range, FrameSink& sink, std::size_t* evaluated) {
    // The files the module cannot open were told of once, before the first frame.
    HoldReadFailureLines(true);
    std::size_t done = 0;
    bool whole = sink.Start(document, range);
    // A frame at which the sink stops is still counted, because done goes up before whole is
    // tested again. When Start refuses, done stays 0.
    for (const std::size_t frames = FrameCount(range); whole && done < frames; ++done) {
        const double frame = FrameAt(range, done);
        animation::EvaluateDocument(document, frame);
        whole = sink.Frame(done, frame);
    }
    HoldReadFailureLines(false);
    if (evaluated) *evaluated = done;
    // Finish stands first so that it runs after a stop too; the other way round, && would skip it.
    return sink.Finish() && whole;
}

}  // namespace app::playback
