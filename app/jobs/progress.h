// What the jobs show while they play: a bar of the frames done, on the host's status line (a
// terminal's last line, a script's progress callback).
#pragma once

#include <memory>

#include "app/playback/playback.h"

namespace app::jobs {

// The inner sink, with a bar of the frames done shown while it works and cleared at the end.
std::unique_ptr<playback::FrameSink> WithProgress(playback::FrameSink& inner);

}  // namespace app::jobs
