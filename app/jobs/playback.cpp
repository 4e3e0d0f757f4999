#include "app/jobs/playback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/jobs/fill_job.h"
#include "app/jobs/write_report.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/jobs/key_files.h"
#include "app/services/binary_files.h"
#include "app/formats/module_contract.h"

namespace app::playback {
namespace {


// Frames that reach the last one by repeated steps land a rounding error past it.
double Slack(const Range& range) { return 1e-9 * std::max(1.0, std::abs(range.last - range.first)); }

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
            range.first = std::min(range.first, animation::Seconds(scene::SequenceStart(sequence)) * rate);
            range.last = std::max(range.last, animation::Seconds(scene::SequenceEnd(sequence)) * rate);
        }
    }
    for (EptObject* child : scene::Children(object)) CollectRange(child, rate, range);
}

// "12", "0.5", "-3": a frame as a person writes it.
std::string FrameText(double frame) {
    std::string text = std::to_string(frame);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

// A range asked for that reaches before the first key or past the last plays the end key there.
void TellEnds(EptDocument* document, const Range& range, const std::string& scene, std::ostream& err) {
    double firstKey = 0, lastKey = 0;
    if (!jobs::KeyFrameSpan(document, firstKey, lastKey)) return;
    const std::size_t frames = FrameCount(range);
    if (frames == 0) return;
    const double lastPlayed = FrameAt(range, frames - 1);
    const bool before = range.first < firstKey;
    const bool after = lastPlayed > lastKey;
    if (!before && !after) return;
    err << "ept: " << scene << ": frames " << FrameText(range.first) << " to " << FrameText(lastPlayed)
        << " reach past its keys (frames " << FrameText(firstKey) << " to " << FrameText(lastKey)
        << "): " << (before ? "the frames before " + FrameText(firstKey) + " hold the first key" : "")
        << (before && after ? ", " : "")
        << (after ? "the frames after " + FrameText(lastKey) + " hold the last key" : "") << "\n";
}

}  // namespace

static double FrameCountOf(const Range& range) {
    if (!(range.step > 0) || !(range.last >= range.first)) return 0;
    return std::floor((range.last - range.first + Slack(range)) / range.step) + 1;
}

std::size_t FrameCount(const Range& range) {
    const double count = FrameCountOf(range);
    // Past what a request may give (see CheckRange), and past what a size_t holds: none.
    return count <= static_cast<double>(MostFrames) ? static_cast<std::size_t>(count) : 0;
}

double FrameAt(const Range& range, std::size_t index) {
    return range.first + static_cast<double>(index) * range.step;
}

Status CheckRequest(const Request& request, std::ostream& err) {
    if (!(request.step > 0) || !std::isfinite(request.step)) {
        err << "ept: --step: must be above 0\n";
        return Usage;
    }
    if (request.frameRate && *request.frameRate <= 0) {
        err << "ept: --fps: must be above 0\n";
        return Usage;
    }
    if (request.first.has_value() != request.last.has_value()) {
        err << "ept: --frames: give both the first and the last frame, as FIRST:LAST\n";
        return Usage;
    }
    if (request.first && !(std::isfinite(*request.first) && std::isfinite(*request.last))) {
        err << "ept: --frames: the first and the last frame must be numbers\n";
        return Usage;
    }
    if (request.first && *request.first > *request.last) {
        err << "ept: --frames: the first frame comes after the last\n";
        return Usage;
    }
    if (request.first) return CheckRange({*request.first, *request.last, request.step}, err);
    return Done;
}

Status CheckRange(const Range& range, std::ostream& err) {
    const double count = FrameCountOf(range);
    if (count <= static_cast<double>(MostFrames)) return Done;
    err << "ept: frames " << range.first << " to " << range.last << " at step " << range.step << ": " << count
        << " frames, more than the " << MostFrames << " one playback takes (give --frames or --step)\n";
    return Usage;
}

Status Prepare(const Request& request, Prepared& prepared, std::ostream& out, std::ostream& err) {
    if (const Status checked = CheckRequest(request, err); checked != Done) return checked;
    std::string error;
    EptDocument* document = LoadSceneInput(request.scene, error);
    if (!document) {
        err << "ept: " << error << "\n";
        return Failed;
    }
    if (request.frameRate) scene::SetFrameRate(document, *request.frameRate);
    if (request.cache) {
        jobs::FilledTrack made;
        if (!jobs::FillTrack(document, {request.scene, *request.cache, std::nullopt}, made, err)) {
            scene::FreeDocument(document);
            return Failed;
        }
        jobs::PrintFilledTrack(out, made);
    }
    TrackRange tracks;
    for (EptObject* object : scene::Objects(document))
        CollectRange(object, scene::FrameRate(document), tracks);
    Range range{0, 0, request.step};
    if (request.first) {
        range.first = *request.first;
        range.last = *request.last;
    } else if (!tracks.any || !(tracks.last >= tracks.first)) {
        err << "ept: " << request.scene << ": "
            << (tracks.any ? "its point-cache tracks have no frames" : "has no point-cache track")
            << " to play (fill one with --cache, or give --frames)\n";
        scene::FreeDocument(document);
        return Failed;
    } else {
        range.first = tracks.first;
        range.last = tracks.last;
    }
    if (const Status counted = CheckRange(range, err); counted != Done) {
        scene::FreeDocument(document);
        return counted;
    }
    if (!request.first && FrameCountOf(range) > static_cast<double>(MostSceneFrames)) {
        err << "ept: " << request.scene << ": its point-cache tracks give " << FrameCountOf(range)
            << " frames to play (frames " << range.first << " to " << range.last << " at --step "
            << range.step << "), more than " << MostSceneFrames
            << "; give --frames FIRST:LAST to play them\n";
        scene::FreeDocument(document);
        return Failed;
    }
    if (request.first) TellEnds(document, range, request.scene, err);
    const std::size_t frames = FrameCount(range);
    bool partial = false;
    for (const jobs::KeyFaults& faults : jobs::FindKeyFaults(document, range)) {
        err << "ept: " << jobs::KeyFaultLine(faults, frames, request.scene) << "\n";
        partial = true;
    }
    prepared = {document, range, partial};
    return Done;
}

bool Evaluate(EptDocument* document, const Range& range, FrameSink& sink, std::size_t* evaluated) {
    // The files the module cannot open were told of once, before the first frame.
    HoldReadFailureLines(true);
    std::size_t done = 0;
    bool whole = sink.Start(document, range);
    for (const std::size_t frames = FrameCount(range); whole && done < frames; ++done) {
        const double frame = FrameAt(range, done);
        animation::EvaluateDocument(document, frame);
        whole = sink.Frame(done, frame);
    }
    HoldReadFailureLines(false);
    if (evaluated) *evaluated = done;
    return sink.Finish() && whole;
}

Status Run(const Request& request, FrameSink& sink, std::ostream& out, std::ostream& err, Outcome& outcome) {
    Prepared prepared;
    if (const Status status = Prepare(request, prepared, out, err); status != Done) return status;
    const auto start = std::chrono::steady_clock::now();
    const bool whole = Evaluate(prepared.document, prepared.range, sink, &outcome.frames);
    outcome.partial = prepared.partial;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    scene::FreeDocument(prepared.document);
    return whole ? Done : Failed;
}

}  // namespace app::playback
