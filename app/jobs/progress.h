// What the jobs show while they work: a bar of the frames done, and how long the frames took.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "app/jobs/playback.h"

namespace app::jobs {

// Draws a bar of the frames done on err while the inner sink works, when err is a terminal; the
// bar's line is cleared at the end.
std::unique_ptr<playback::FrameSink> WithProgress(playback::FrameSink& inner, bool terminal,
                                                  std::ostream& err);

// "48 frames in 12.3 ms, 0.256 ms a frame".
std::string TimingText(std::size_t frames, double seconds);

}  // namespace app::jobs
