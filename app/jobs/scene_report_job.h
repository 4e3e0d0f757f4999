// `ept scene`: what a scene holds, for people and for scripts: its objects, their point-cache tracks,
// each sequence's folder and its keys in time order with their times and files.
#pragma once

#include <ostream>
#include <string>

#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

// The document's report on out: as text, or with json as one JSON object. Always Done.
Outcome ReportScene(EptDocument* document, bool json, std::ostream& out);

// The "tracks" of one object of the document as the JSON report gives them: each track's plug-in
// and its sequences, their folders, start and end, and their keys in time order with their times
// and files, each with whether it is there.
std::string ObjectTracksJson(EptObject* object, EptDocument* document);

}  // namespace app::jobs
