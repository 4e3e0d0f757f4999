// `ept renumber`: point files named NAME<digits>.ept (as some exporters name frames: wave1 ... wave12)
// renamed NAME_<digits>.ept, so that the track filler, which reads the number after the last "_",
// plays them in their numeric order; OBJ frames NAME<digits>.obj alike, so that they convert to
// such point files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/folder_renames.h"
#include "app/problems/problem.h"

namespace app::jobs {

// The name a point file or OBJ frame gets: NAME_<digits, zero-padded to width>.SUFFIX for
// NAME<digits>.SUFFIX (SUFFIX "ept" or "obj") where NAME is not empty and does not end in "_".
// None for every other name (the filler reads those as they are, or renumbering would not help).
std::optional<std::string> RenumberedName(std::string_view name, int width);

// What a renumbering did: the renames, in order (none when every number follows its "_" already).
struct Renumbered {
    std::vector<FolderRename> renames;
    std::size_t pointFiles = 0, objFrames = 0;  // of the renames
};

// Renames every such file of folder, all or nothing, when what the names come to plays in order:
// the numbers of the point files, and of the point files the OBJ frames convert to, each once and
// each as its digits say. Refuses, renaming nothing, with one failure per reason and one that
// nothing was renamed: two files that would get one name, a new name taken or too long, numbers
// that would repeat or that the filler cannot read whole.
Renumbered Renumber(const std::string& folder, int width, Problems& problems);

}  // namespace app::jobs
