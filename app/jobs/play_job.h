// `ept play`: a scene played back, and with an output folder every animated object's frames
// written as OBJ files, or one PC2 or MDD file each, that other animation packages open. A
// progress bar on a terminal, one summary at the end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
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

// What a playback with an output folder wrote.
struct PlayedOut {
    std::size_t files = 0;    // written whole
    std::size_t objects = 0;  // animated, each written
};

// A playback, and what it wrote when the request has an output folder.
struct PlayedTo {
    Played played;
    std::optional<PlayedOut> out;
};

// Plays the loaded document, with its problems: PlayDocument's, and a file that could not be written.
PlayedTo Play(EptDocument* document, const PlayRequest& request, Problems& problems);

}  // namespace app::jobs
