// The words of ept import: its problems, and the lines of what it wrote, with the options that keep
// a cache's timing in each front end's terms.
#pragma once

#include <string>

#include "app/jobs/import_job.h"
#include "app/problems/problem.h"
#include "app/words/front_end.h"

namespace app::words {

std::string ImportSentence(const Problem& problem, FrontEnd frontEnd);

// "48 samples, 48 point files written in /out", then a line for each part of the cache's timing
// that an option keeps ("<cache>: <its timing>: fill with --fps 24"); each line ends in a newline.
std::string ImportedLines(const jobs::Imported& imported, const jobs::ImportRequest& request,
                          FrontEnd frontEnd);

}  // namespace app::words
