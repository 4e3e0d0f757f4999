// Jobs' outcomes as the command line gives them: words on standard error, an exit code.
#include <iostream>
#include <sstream>

#include "app/cli/commands.h"
#include "app/words/sentence.h"

namespace app::cli {

int ExitCode(jobs::Outcome outcome) {
    switch (outcome) {
        case jobs::Outcome::Done: return 0;
        case jobs::Outcome::DoneInPart:
        case jobs::Outcome::Failed: return 1;
        case jobs::Outcome::BadRequest: return 2;
    }
    return 1;
}

Problems TellingProblems(std::ostream& err) {
    return Problems([&err](const Problem& problem) {
        if (!problem.told) err << "ept: " << words::Sentence(problem, words::FrontEnd::Cli) << "\n";
    });
}

int ExitCode(const Problems& problems) {
    if (problems.Any(Weight::BadRequest)) return 2;
    return problems.Any(Weight::Failure) ? 1 : 0;
}

void TellPlaybackProblem(const CLI::App& command, const playback::Refusal& refusal,
                         const std::string& scene) {
    using playback::Problem;
    const playback::Range& range = refusal.range;
    std::ostringstream what;
    switch (refusal.problem) {
        case Problem::None: return;
        case Problem::StepNotAboveZero: what << "--step: must be above 0"; break;
        case Problem::FrameRateNotAboveZero: what << "--fps: must be above 0"; break;
        case Problem::OnlyOneEnd:
            what << "--frames: give both the first and the last frame, as FIRST:LAST";
            break;
        case Problem::EndsNotNumbers: what << "--frames: the first and the last frame must be numbers"; break;
        case Problem::FirstAfterLast: what << "--frames: the first frame comes after the last"; break;
        case Problem::TooManyFrames:
            what << "frames " << range.first << " to " << range.last << " at step " << range.step << ": "
                 << refusal.frames << " frames, more than the " << playback::MostFrames
                 << " one playback takes (give --frames or --step)";
            break;
        case Problem::TooManySceneFrames:
            what << scene << ": its point-cache tracks give " << refusal.frames << " frames to play (frames "
                 << range.first << " to " << range.last << " at --step " << range.step << "), more than "
                 << playback::MostSceneFrames << "; give --frames FIRST:LAST to play them";
            break;
        case Problem::NoPointCacheTrack:
        case Problem::NoTrackFrames:
            what << scene << ": "
                 << (refusal.problem == Problem::NoTrackFrames ? "its point-cache tracks have no frames"
                                                               : "has no point-cache track")
                 << " to play (fill one with --cache, or give --frames)";
            break;
    }
    if (playback::IsRequestProblem(refusal.problem))
        UsageError(command, what.str());
    else
        std::cerr << "ept: " << what.str() << "\n";
}

int RunPlayback(const CLI::App& command, const PlaybackOptions& options,
                const std::function<jobs::Played(EptDocument* document)>& play) {
    const std::string& scene = options.request.scene;
    return WithModule(options.modulePath, [&](const ModuleFile&, bool) {
        return WithScene(scene, [&](EptDocument* document) {
            const jobs::Played played = play(document);
            TellPlaybackProblem(command, played.refusal, scene);
            return ExitCode(played.outcome);
        });
    });
}

}  // namespace app::cli
