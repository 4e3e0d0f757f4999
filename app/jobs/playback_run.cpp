#include "app/jobs/playback_run.h"

#include <unistd.h>

#include <chrono>
#include <memory>

#include "app/jobs/fill_job.h"
#include "app/jobs/progress.h"
#include "app/scene/scene.h"

namespace app::jobs {
namespace {

Played NotPlayed(playback::Problem problem) {
    return {playback::IsRequestProblem(problem) ? Outcome::BadRequest : Outcome::Failed, problem};
}

}  // namespace

Played PlayDocument(EptDocument* document, const playback::Request& request, playback::FrameSink& sink,
                    std::ostream& out, std::ostream& err) {
    if (const playback::Problem problem = playback::CheckRequest(request); problem != playback::Problem::None)
        return NotPlayed(problem);
    if (request.frameRate) scene::SetFrameRate(document, *request.frameRate);
    if (request.cache) {
        FilledTrack made;
        if (!FillTrack(document, {request.scene, *request.cache, std::nullopt}, made, err))
            return {Outcome::Failed};
        PrintFilledTrack(out, made);
    }
    playback::Range range;
    if (const playback::Problem problem = playback::Prepare(document, request, range, err);
        problem != playback::Problem::None)
        return NotPlayed(problem);
    std::unique_ptr<playback::FrameSink> shown = WithProgress(sink, isatty(STDERR_FILENO) == 1, err);
    Played played;
    const auto start = std::chrono::steady_clock::now();
    const bool whole = playback::Evaluate(document, range, *shown, &played.frames);
    played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played.outcome = DoneIf(whole);
    return played;
}

}  // namespace app::jobs
