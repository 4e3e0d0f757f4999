#include "app/jobs/playback_run.h"

#include <chrono>
#include <memory>

#include "app/jobs/progress.h"
#include "app/playback/key_files.h"
#include "app/scene/scene.h"
#include "app/services/file_search.h"

namespace app::jobs {

Played PlayDocument(EptDocument* document, const playback::Request& request, playback::FrameSink& sink,
                    Problems& problems) {
    Played played;
    if (!playback::CheckRequest(request, problems)) return played;
    if (request.frameRate) scene::SetFrameRate(document, *request.frameRate);
    if (request.cache) {
        played.filled =
            FillTrack(document, {request.scene, *request.cache, std::nullopt, request.force}, problems);
        if (!played.filled) return played;
    }
    const std::optional<playback::Range> range = playback::Prepare(document, request, problems);
    if (!range) return played;
    if (request.first) playback::CheckEnds(document, *range, request.scene, problems);
    playback::CheckKeyFiles(document, *range, request.scene, Weight::Failure, problems);
    std::unique_ptr<playback::FrameSink> shown = WithProgress(sink);
    const std::size_t finds = SearchFinds();
    const auto start = std::chrono::steady_clock::now();
    // A sink that stops the playback says why in its own problem; one that said it in a line of its
    // own still leaves the job not whole.
    played.whole = playback::Evaluate(document, *range, *shown, &played.frames);
    if (!played.whole && problems.Whole()) {
        Problem stopped(ProblemKind::PlaybackStopped, Weight::Failure, request.scene);
        stopped.told = true;
        problems.Add(std::move(stopped));
    }
    // Frames played from a folder the search found are not the track's own: its line is told as the
    // search finds it, and the job is not whole.
    if (SearchFinds() != finds) {
        Problem searched(ProblemKind::TrackFolderSearched, Weight::Failure, request.scene);
        searched.told = true;
        problems.Add(std::move(searched));
    }
    played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return played;
}

}  // namespace app::jobs
