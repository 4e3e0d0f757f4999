#include "app/jobs/playback_run.h"

#include <unistd.h>

#include <chrono>
#include <memory>

#include "app/jobs/fill_job.h"
#include "app/jobs/progress.h"
#include "app/scene/scene.h"

namespace app::jobs {
namespace {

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
        if (!FillTrack(document, {request.scene, *request.cache, std::nullopt}, made, err))
            return {Outcome::Failed};
        PrintFilledTrack(out, made);
    }
    playback::Range range;
    if (const playback::Refusal refused = playback::Prepare(document, request, range, err);
        refused.problem != playback::Problem::None)
        return NotPlayed(refused);
    std::unique_ptr<playback::FrameSink> shown = WithProgress(sink, isatty(STDERR_FILENO) == 1, err);
    Played played;
    const auto start = std::chrono::steady_clock::now();
    const bool whole = playback::Evaluate(document, range, *shown, &played.frames);
    played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played.outcome = DoneIf(whole);
    return played;
}

}  // namespace app::jobs
