// `ept renumber`: point files named NAME<digits>.ept (as some exporters name frames: wave1 ... wave12)
// renamed NAME_<digits>.ept, so that the track filler, which reads the number after the last "_",
// plays them in their numeric order; OBJ frames NAME<digits>.obj alike, so that they convert to
// such point files.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/jobs/outcome.h"

namespace app::jobs {

// The name a point file or OBJ frame gets: NAME_<digits, zero-padded to width>.SUFFIX for
// NAME<digits>.SUFFIX (SUFFIX "ept" or "obj") where NAME is not empty and does not end in "_".
// None for every other name (the filler reads those as they are, or renumbering would not help).
std::optional<std::string> RenumberedName(std::string_view name, int width);

// Renames every such file of folder, all or nothing, when what the names come to plays in order:
// the numbers of the point files, and of the point files the OBJ frames convert to, each once and
// each as its digits say. One line per file renamed and a summary on out. Refuses, renaming
// nothing, with one line per reason on err: two files that would get one name, a new name taken or
// too long, numbers that would repeat or that the filler cannot read whole. Done when every such
// file was renamed (none included), else Failed, and nothing renamed.
Outcome Renumber(const std::string& folder, int width, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
