/*
 * Turns a request into a range of frames and runs the document through it, one frame at a time,
 * into a sink. Prepare checks the request's numbers first, then takes the frames asked for or
 * gathers the tracks' own, and refuses a range with too many. Evaluate trusts the range it is
 * given and gets its length from FrameCount, which answers 0 for a range past the limit, so a
 * range should come from Prepare first.
 */
#include "app/jobs/playback.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/jobs/write_report.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/module_contract.h"

namespace app::playback {
namespace {

// Frames that reach the last one by repeated steps land a rounding error past it.
double Slack(const Range& range) { return 1e-9 * std::max(1.0, std::abs(range.last - range.first)); }

// Starts inside out, so that the first sequence sets both ends; `any` tells a document without
// sequences from one whose sequences give an empty range.
struct TrackRange {
    bool any = false;
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
};

void CollectRange(EptObject* object, int32_t rate, TrackRange& range) {
    for (EptNode* track : scene::Tracks(object)) {
        if (track->pluginId != PointCacheId) continue;
        for (EptNode* sequence : scene::Children(track)) {
            range.any = true;
            // Seconds times frames a second gives frames, possibly fractional: 2.5 s at a rate of
            // 25 is frame 62.5.
            range.first = std::min(range.first, animation::Seconds(scene::SequenceStart(sequence)) * rate);
            range.last = std::max(range.last, animation::Seconds(scene::SequenceEnd(sequence)) * rate);
        }
    }
}

}  // namespace

// The count stays a double so that one too large for an integer can still be compared and
// reported. The negated tests also send a NaN to 0.
static double FrameCountOf(const Range& range) {
    if (!(range.step > 0) || !(range.last >= range.first)) return 0;
    // The slack keeps the last frame: from 0 to 0.3 by 0.1 the division gives just under 3, which
    // alone would floor to 2 and lose frame 0.3; with it the count is 3 + 1 = 4.
    return std::floor((range.last - range.first + Slack(range)) / range.step) + 1;
}

std::size_t FrameCount(const Range& range) {
    const double count = FrameCountOf(range);
    // Past what a request may give (see CheckRange), and past what a size_t holds: none.
    return count <= static_cast<double>(MostFrames) ? static_cast<std::size_t>(count) : 0;
}

double FrameAt(const Range& range, std::size_t index) {
    // Multiplied out from the first frame, so rounding errors do not add up over a long range.
    return range.first + static_cast<double>(index) * range.step;
}

// A new Problem counts as the request's own unless it is listed here as the document's.
bool IsRequestProblem(Problem problem) {
    return problem != Problem::None && problem != Problem::NoPointCacheTrack &&
           problem != Problem::NoTrackFrames && problem != Problem::TooManySceneFrames;
}

static Refusal CheckRange(const Range& range) {
    const double count = FrameCountOf(range);
    if (count <= static_cast<double>(MostFrames)) return {};
    return {Problem::TooManyFrames, range, count};
}

Refusal CheckRequest(const Request& request) {
    if (!(request.step > 0) || !std::isfinite(request.step)) return {Problem::StepNotAboveZero};
    if (request.frameRate && *request.frameRate <= 0) return {Problem::FrameRateNotAboveZero};
    // Past this test, `first` being set means `last` is too, which the lines below and Prepare
    // rely on.
    if (request.first.has_value() != request.last.has_value()) return {Problem::OnlyOneEnd};
    if (request.first && !(std::isfinite(*request.first) && std::isfinite(*request.last)))
        return {Problem::EndsNotNumbers};
    if (request.first && *request.first > *request.last) return {Problem::FirstAfterLast};
    if (request.first) return CheckRange({*request.first, *request.last, request.step});
    return {};
}

Refusal Prepare(EptDocument* document, const Request& request, Range& range) {
    if (const Refusal refused = CheckRequest(request); refused.problem != Problem::None) return refused;
    TrackRange tracks;
    // The rate is the document's: request.frameRate is checked but not applied here, so it must be
    // set on the document beforehand.
    for (EptObject* object : scene::AllObjects(document))
        CollectRange(object, scene::FrameRate(document), tracks);
    range = {0, 0, request.step};
    if (request.first) {
        range.first = *request.first;
        range.last = *request.last;
    } else if (!tracks.any) {
        return {Problem::NoPointCacheTrack};
    } else if (!(tracks.last >= tracks.first)) {
        return {Problem::NoTrackFrames};
    } else {
        range.first = tracks.first;
        range.last = tracks.last;
    }
    if (const Refusal refused = CheckRange(range); refused.problem != Problem::None) return refused;
    if (!request.first && FrameCountOf(range) > static_cast<double>(MostSceneFrames))
        return {Problem::TooManySceneFrames, range, FrameCountOf(range)};
    return {};
}

bool Evaluate(EptDocument* document, const Range& range, FrameSink& sink, std::size_t* evaluated) {
    // The files the module cannot open were told of once, before the first frame.
    HoldReadFailureLines(true);
    std::size_t done = 0;
    bool whole = sink.Start(document, range);
    // A frame at which the sink stops still counts as evaluated: a stop at index 2 leaves done at
    // 3. A refused Start leaves it at 0.
    for (const std::size_t frames = FrameCount(range); whole && done < frames; ++done) {
        const double frame = FrameAt(range, done);
        animation::EvaluateDocument(document, frame);
        whole = sink.Frame(done, frame);
    }
    HoldReadFailureLines(false);
    if (evaluated) *evaluated = done;
    // Finish stands first so that it runs after a stop too.
    return sink.Finish() && whole;
}

}  // namespace app::playback
