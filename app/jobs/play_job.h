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
#include "app/jobs/playback.h"

namespace app::jobs {

struct PlayRequest {
    playback::Request playback;
    std::optional<std::string> outFolder;  // made when missing; without it the frames are only evaluated
    PlayFormat format = PlayFormat::Obj;
};

// Plays the request: one summary line on out (frames, files written, time per frame), problems on
// err. Answers the exit code: 0 done whole, 1 failed or in part, 2 a usage error.
int Play(const PlayRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
