// `ept scene`: what a scene holds, for people and for scripts: its objects, their point-cache tracks,
// each sequence's folder and its keys in time order with their times and files.
#pragma once

#include <ostream>

#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

// The document's report on out: as text, or with json as one JSON object. Always Done.
Outcome ReportScene(EptDocument* document, bool json, std::ostream& out);

}  // namespace app::jobs
