// `ept renumber`: point files named NAME<digits>.ept (as some exporters name frames: wave1 ... wave12)
// renamed NAME_<digits>.ept, so that the track filler, which reads the number after the last "_",
// plays them in their numeric order.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/jobs/outcome.h"

namespace app::jobs {

// The name a point file gets: NAME_<digits, zero-padded to width>.ept for NAME<digits>.ept where
// NAME is not empty and does not end in "_". None for every other name (the filler reads those
// as they are, or renumbering would not help).
std::optional<std::string> RenumberedName(std::string_view name, int width);

// Renames every such point file of folder. One line per file renamed and a summary on out. Refuses,
// renaming nothing, when two files would get one name or a new name is taken (one line each on
// err). Done when every such file was renamed (none included), else Failed, and nothing renamed.
Outcome Renumber(const std::string& folder, int width, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
