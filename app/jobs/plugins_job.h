// `ept plugins`: what the started module registered, as a host's plug-in list shows it.
#pragma once

#include <ostream>

#include "app/jobs/outcome.h"

namespace app::jobs {

// One line per registered plug-in on out, in the order of registration: kind, plug-in id, name.
Outcome ListPlugins(std::ostream& out);

}  // namespace app::jobs
