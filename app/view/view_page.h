// The page `ept view` writes: one HTML file that plays an evaluated point-cache animation in any
// browser, from the file system, with no server and no network. It carries the mesh's faces and
// every frame's points as base64 of little-endian int32 and float32 arrays, and three.js as the
// build embedded it (app/view/three_js.h, unpacked by the page itself), and draws a shaded mesh with its
// edges, orbit controls, play/pause and a frame slider, playing at the document's frame rate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"

namespace app {

// One mesh as evaluated at a series of frames.
struct ViewAnimation {
    std::string title;                        // shown as the page's title and heading (UTF-8)
    double frameRate = 30;                    // the document's frames per second
    std::vector<std::vector<int32_t>> faces;  // each face as indices into the points, in order round it
    std::vector<int32_t> frameNumbers;        // of every frame shown, in playing order
    std::vector<double> frameSeconds;         // the time of every frame, same order
    std::vector<std::vector<EptPoint>> framePoints;  // the points of every frame, as many in each
};

// Writes the page to `target` whole; an existing page stays as it was when writing fails.
// False, with the reason in `error` and nothing left behind, when the file cannot be written.
// False so too for no frames, lists or frames of unequal length, frames out of order, or a bad face.
// False so too for a frame rate that is not a positive finite number, or a time that is not finite.
bool WriteViewPage(const std::string& target, const ViewAnimation& animation, std::string& error);

// The page's markup, style and script with the places ept fills in (app/view/view_page.html).
extern const std::string_view ViewPageTemplate;

}  // namespace app
