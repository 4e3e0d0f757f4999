// The lines of what a job made, as the front ends that print them show them.
#pragma once

#include <string>

#include "app/jobs/write_report.h"

namespace app::words {

// "<path>: 2000 points" for a point file written whole ("<path>: written" when its count cannot be
// read back).
std::string WrittenLine(const jobs::WrittenPointFile& file);

}  // namespace app::words
