// `ept convert`: what a person does at the converter's dialog. Run the command, type both folders,
// press the run button; then tell what came of every OBJ file, since the converter itself reports
// only the files it cannot load.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "app/jobs/outcome.h"

namespace app::jobs {

// Converts the OBJ files of source into point files in target (made when missing) by the converter.
// One line per file written and a summary on out; the summary goes to err when a file gave none.
// Failed unless done whole. With jobs above 1, jobs - 1 threads (no more than the machine runs at once)
// read the next OBJ files ahead of the converter (ReadAheadForJobs); what it writes and tells is the
// same for any jobs.
Outcome Convert(const std::string& source, const std::string& target, std::ostream& out, std::ostream& err,
                std::size_t jobs = 1);

// One job a core of the machine.
std::size_t DefaultConvertJobs();

}  // namespace app::jobs
