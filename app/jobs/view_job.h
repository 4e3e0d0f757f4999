// `ept view`: a scene played back exactly as `ept play` plays it, every evaluated frame collected
// into one HTML page that plays the motion in any browser.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/jobs/playback_run.h"

namespace app::jobs {

struct ViewRequest {
    playback::Request playback;
    std::optional<std::string> page;  // default: beside the scene, named after it, suffix "html"
};

// The page for a scene file: its name with the suffix "html", beside it.
std::string DefaultViewPage(const std::string& sceneFile);

// Plays the loaded document and writes the page: one line on out naming it with its size and
// frames, problems on err but for the one in the answer's `problem`.
Played View(EptDocument* document, const ViewRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
