// `ept play`: a scene played back, and with an output folder every animated object's frames
// written as OBJ files, or one PC2 or MDD file each, that other animation packages open. A
// progress bar on a terminal, one summary at the end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "hostapp/playback.h"

namespace hostapp::jobs {

enum class PlayFormat { Obj, Pc2, Mdd };

struct PlayRequest {
    playback::Request playback;
    std::optional<std::string> outFolder;  // made when missing; without it the frames are only evaluated
    PlayFormat format = PlayFormat::Obj;
};

// Plays the request: one summary line on out (frames, files written, time per frame), problems on
// err. Answers the exit code: 0 done whole, 1 failed or in part, 2 a usage error.
int Play(const PlayRequest& request, std::ostream& out, std::ostream& err);

// Draws a bar of the frames done on err while the inner sink works, when err is a terminal; the
// bar's line is cleared at the end.
std::unique_ptr<playback::FrameSink> WithProgress(playback::FrameSink& inner, bool terminal,
                                                  std::ostream& err);

// "48 frames in 12.3 ms, 0.256 ms a frame".
std::string TimingText(std::size_t frames, double seconds);

}  // namespace hostapp::jobs
