// The words of ept renumber: why a folder is not renamed, and the lines of what was.
#pragma once

#include <string>

#include "app/jobs/renumber_job.h"
#include "app/problems/problem.h"

namespace app::words {

std::string RenumberSentence(const Problem& problem);

// "wave1.ept -> wave_0001.ept" a rename, then "<folder>: renamed 12 point files; ..."; or that there
// was nothing to rename. Each line ends in a newline.
std::string RenumberedLines(const jobs::Renumbered& renumbered, const std::string& folder);

}  // namespace app::words
