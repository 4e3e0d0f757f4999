// `ept view`: a scene played back exactly as `ept play` plays it, every evaluated frame collected
// into one HTML page that plays the motion in any browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/jobs/playback_run.h"

namespace app::jobs {

// The most bytes a page is let grow to unless asked otherwise: a few frames a second of a large
// mesh for minutes, and far less than a mistyped range of frames would fill a disk with.
inline constexpr uint64_t DefaultMostPageBytes = uint64_t{4} << 30;

struct ViewRequest {
    playback::Request playback;
    std::optional<std::string> page;  // default: beside the scene, named after it, suffix "html"
    // A page that would take more is refused, before anything is written when the frames and the
    // mesh tell it, else as soon as the page passes it.
    uint64_t maxSize = DefaultMostPageBytes;
};

// The page for a scene file: its name with the suffix "html", beside it.
std::string DefaultViewPage(const std::string& sceneFile);

// A playback into a page, and the page when it was written whole.
struct Viewed {
    Played played;
    std::optional<std::string> page;
    std::size_t points = 0;  // a frame's
    double rate = 30;        // the page plays at, frames a second
    uint64_t bytes = 0;      // the page's
};

// Plays the loaded document and writes the page, with PlayDocument's problems and the page's own (a
// failure: one past request.maxSize, or one not written).
Viewed View(EptDocument* document, const ViewRequest& request, Problems& problems);

}  // namespace app::jobs
