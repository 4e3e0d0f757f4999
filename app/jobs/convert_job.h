// `ept convert`: what a person does at the converter's dialog. Run the command, type both folders,
// press the run button; then tell what came of every OBJ file, since the converter itself reports
// only the files it cannot load.
#pragma once

#include <cstddef>
#include <string>

#include "app/jobs/obj_source_folder.h"
#include "app/problems/problem.h"

namespace app::jobs {

// Converts the OBJ files of source into point files in target (made when missing) by the converter.
// Every OBJ file that gave none (and why) is summed up in one failure; point files with a number but
// no "_" before it, which the filler would not play in order, are a warning. With jobs above 1,
// jobs - 1 threads (no more than the machine runs at once) read the next OBJ files ahead of the
// converter (ReadAheadForJobs); what it writes and tells is the same for any jobs.
Converted Convert(const std::string& source, const std::string& target, Problems& problems,
                  std::size_t jobs = 1);

// One job a core of the machine.
std::size_t DefaultConvertJobs();

}  // namespace app::jobs
