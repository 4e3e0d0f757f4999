// Jobs' outcomes as the command line gives them: words on standard error, an exit code.
#include <iostream>

#include "app/cli/commands.h"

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

void TellPlaybackProblem(playback::Problem problem, const std::string& scene) {
    using playback::Problem;
    switch (problem) {
        case Problem::None: return;
        case Problem::StepNotAboveZero: std::cerr << "ept: --step: must be above 0\n"; return;
        case Problem::FrameRateNotAboveZero: std::cerr << "ept: --fps: must be above 0\n"; return;
        case Problem::OnlyOneEnd:
            std::cerr << "ept: --frames: give both the first and the last frame, as FIRST:LAST\n";
            return;
        case Problem::EndsNotNumbers:
            std::cerr << "ept: --frames: the first and the last frame must be numbers\n";
            return;
        case Problem::FirstAfterLast:
            std::cerr << "ept: --frames: the first frame comes after the last\n";
            return;
        case Problem::NoPointCacheTrack:
        case Problem::NoTrackFrames:
            std::cerr << "ept: " << scene << ": "
                      << (problem == Problem::NoTrackFrames ? "its point-cache tracks have no frames"
                                                            : "has no point-cache track")
                      << " to play (fill one with --cache, or give --frames)\n";
            return;
    }
}

int PlaybackExitCode(const jobs::Played& played, const std::string& scene) {
    TellPlaybackProblem(played.problem, scene);
    return ExitCode(played.outcome);
}

}  // namespace app::cli
