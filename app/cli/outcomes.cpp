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

void TellPlaybackProblem(const playback::Refusal& refusal, const std::string& scene) {
    using playback::Problem;
    const playback::Range& range = refusal.range;
    switch (refusal.problem) {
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
        case Problem::TooManyFrames:
            std::cerr << "ept: frames " << range.first << " to " << range.last << " at step " << range.step
                      << ": " << refusal.frames << " frames, more than the " << playback::MostFrames
                      << " one playback takes (give --frames or --step)\n";
            return;
        case Problem::TooManySceneFrames:
            std::cerr << "ept: " << scene << ": its point-cache tracks give " << refusal.frames
                      << " frames to play (frames " << range.first << " to " << range.last << " at --step "
                      << range.step << "), more than " << playback::MostSceneFrames
                      << "; give --frames FIRST:LAST to play them\n";
            return;
        case Problem::NoPointCacheTrack:
        case Problem::NoTrackFrames:
            std::cerr << "ept: " << scene << ": "
                      << (refusal.problem == Problem::NoTrackFrames ? "its point-cache tracks have no frames"
                                                            : "has no point-cache track")
                      << " to play (fill one with --cache, or give --frames)\n";
            return;
    }
}

int PlaybackExitCode(const jobs::Played& played, const std::string& scene) {
    TellPlaybackProblem(played.refusal, scene);
    return ExitCode(played.outcome);
}

}  // namespace app::cli
