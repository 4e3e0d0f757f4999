// A loaded document played as `ept play` and `ept view` play it: the frame rate set, a track filled
// from the request's folder, the range worked out, every frame evaluated into a sink, a progress bar
// on the host's status line.
#pragma once

#include <cstddef>
#include <optional>

#include "app/jobs/fill_job.h"
#include "app/playback/playback.h"
#include "app/problems/problem.h"

namespace app::jobs {

// What a playback came to.
struct Played {
    std::optional<FilledTrack> filled;  // the track the request's cache gave
    std::size_t frames = 0;             // evaluated; fewer than the range's on a stop
    double seconds = 0;                 // the evaluation loop's, sinks included
    bool whole = false;                 // every frame of the range evaluated, and the sink whole
};

// Plays the document into sink; the module must be started, and the document stays the caller's.
// Problems: the request's (bad requests, nothing played), the fill's and the document's (failures,
// nothing played); a range asked for that reaches past the keys (a warning); each kind of point file
// that will not play as its keys say (a failure; it plays, and the job is not whole).
Played PlayDocument(EptDocument* document, const playback::Request& request, playback::FrameSink& sink,
                    Problems& problems);

}  // namespace app::jobs
