// `ept demo`: the whole way from OBJ frames to played-back frames and a page that shows them, on an
// animation the host makes itself, so that it needs nothing of the user's. Each stage runs the job
// of its own command and says what it made and how long it took.
#pragma once

#include <ostream>
#include <string>

#include "app/jobs/outcome.h"

namespace app::jobs {

// Runs the demo in folder (made when missing; empty: a fresh one under the temporary folder).
// One line on out per stage and one at the end, problems on err; Failed unless every stage was done.
// The module must be started and complete.
Outcome Demo(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
