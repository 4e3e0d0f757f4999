// `ept scene`: what a scene holds, for people and for scripts: its objects, their point-cache tracks,
// each sequence's folder and its keys in time order with their times and files.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "host/host_api.h"

namespace app::jobs {

// What the document holds, as one JSON object: its file and frame rate, and its objects with their
// tracks, children and all (the words layer makes the text of it).
nlohmann::ordered_json SceneReport(EptDocument* document);
// The same as text for scripts, as `ept scene --json` prints it (ends with a newline).
std::string SceneReportJson(EptDocument* document);

// The "tracks" of one object of the document as the JSON report gives them: each track's plug-in
// and its sequences, their folders, start and end, and their keys in time order with their times
// and files, each with whether it is there.
std::string ObjectTracksJson(EptObject* object, EptDocument* document);

}  // namespace app::jobs
