#include "app/jobs/playback_run.h"

#include <unistd.h>

#include <chrono>
#include <memory>

#include "app/files/shown_name.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/key_files.h"
#include "app/jobs/progress.h"
#include "app/scene/scene.h"

namespace app::jobs {
namespace {

// "12", "0.5", "-3": a frame as a person writes it.
std::string FrameText(double frame) {
    std::string text = std::to_string(frame);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

// A range asked for that reaches before the first key or past the last plays the end key there.
void TellEnds(EptDocument* document, const playback::Range& range, const std::string& scene,
              std::ostream& err) {
    double firstKey = 0, lastKey = 0;
    const std::size_t frames = playback::FrameCount(range);
    if (frames == 0 || !KeyFrameSpan(document, firstKey, lastKey)) return;
    const double lastPlayed = playback::FrameAt(range, frames - 1);
    const bool before = range.first < firstKey;
    const bool after = lastPlayed > lastKey;
    if (!before && !after) return;
    err << "ept: " << ShownName(scene) << ": frames " << FrameText(range.first) << " to "
        << FrameText(lastPlayed) << " reach past its keys (frames " << FrameText(firstKey) << " to "
        << FrameText(lastKey)
        << "): " << (before ? "the frames before " + FrameText(firstKey) + " hold the first key" : "")
        << (before && after ? ", " : "")
        << (after ? "the frames after " + FrameText(lastKey) + " hold the last key" : "") << "\n";
}

Played NotPlayed(const playback::Refusal& refusal) {
    return {playback::IsRequestProblem(refusal.problem) ? Outcome::BadRequest : Outcome::Failed, refusal};
}

}  // namespace

Played PlayDocument(EptDocument* document, const playback::Request& request, playback::FrameSink& sink,
                    std::ostream& out, std::ostream& err) {
    if (const playback::Refusal refused = playback::CheckRequest(request);
        refused.problem != playback::Problem::None)
        return NotPlayed(refused);
    if (request.frameRate) scene::SetFrameRate(document, *request.frameRate);
    if (request.cache) {
        FilledTrack made;
        if (!FillTrack(document, {request.scene, *request.cache, std::nullopt, request.force}, made, err))
            return {Outcome::Failed};
        PrintFilledTrack(out, made);
    }
    playback::Range range;
    if (const playback::Refusal refused = playback::Prepare(document, request, range);
        refused.problem != playback::Problem::None)
        return NotPlayed(refused);
    if (request.first) TellEnds(document, range, request.scene, err);
    bool partial = false;
    for (const KeyFaults& faults : FindKeyFaults(document, range)) {
        err << "ept: " << KeyFaultLine(faults, playback::FrameCount(range), request.scene) << "\n";
        partial = true;
    }
    std::unique_ptr<playback::FrameSink> shown = WithProgress(sink, isatty(STDERR_FILENO) == 1, err);
    Played played;
    const auto start = std::chrono::steady_clock::now();
    const bool whole = playback::Evaluate(document, range, *shown, &played.frames);
    played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played.outcome = !whole ? Outcome::Failed : partial ? Outcome::DoneInPart : Outcome::Done;
    return played;
}

}  // namespace app::jobs
