// `ept convert --all-objects`: what a person does in a host for OBJ frames holding several objects.
// Open each OBJ file, make each mesh object active in turn and run the export command on it, the
// chooser answered by TARGET/<object>/<object>_<number>.ept, so that each object gets a folder the
// track filler plays in the order of the frames.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/jobs/obj_source_folder.h"
#include "app/problems/problem.h"

namespace app::jobs {

// The number of an OBJ frame as the track filler reads the number of a point file: the text after
// the last "_" of the name without its suffix. None unless that text is one or more digits, which
// are kept as written ("walk_0012.obj" gives "0012").
std::optional<std::string> FrameNumberText(std::string_view objFileName);

// Exports every mesh object of every OBJ file of source as a point file in a folder of the
// object's name under target (made when missing), with a progress line on a terminal. Every file
// or object that gave none (and why) is summed up in one failure. With jobs above 1 the next files
// are read ahead (ReadAheadForJobs); what is written and told is the same.
Converted ConvertAllObjects(const std::string& source, const std::string& target, Problems& problems,
                            std::size_t jobs = 1);

}  // namespace app::jobs
