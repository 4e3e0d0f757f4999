// `ept play`: a scene played back, and with an output folder every animated object's frames
// written as OBJ files, or one PC2 or MDD file each, that other animation packages open. A
// progress bar on a terminal, one summary at the end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/jobs/play_targets.h"
#include "app/jobs/playback_run.h"

namespace app::jobs {

struct PlayRequest {
    playback::Request playback;
    std::optional<std::string> outFolder;  // made when missing; without it the frames are only evaluated
    PlayFormat format = PlayFormat::Obj;
    // The number the first played frame takes in the files written, for packages that count frames
    // from elsewhere: the PC2 start frame, the MDD times from this frame on, the first OBJ frame's
    // number (then whole and 0 or more). What is evaluated stays the same.
    // Default: PC2 and MDD keep the frames played, OBJ frames are numbered from 0.
    std::optional<double> startFrame;
};

// Plays the loaded document: one summary line on out (frames, files written, time per frame) once
// frames were played, problems on err but for the one in the answer's `problem`.
Played Play(EptDocument* document, const PlayRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
