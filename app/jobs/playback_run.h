// A loaded document played as `ept play` and `ept view` play it: the frame rate set, a track filled
// from the request's folder, the range worked out, every frame evaluated into a sink, a progress bar
// on a terminal.
#pragma once

#include <cstddef>
#include <ostream>

#include "app/jobs/outcome.h"
#include "app/jobs/playback.h"

namespace app::jobs {

// What a playback came to.
struct Played {
    Outcome outcome = Outcome::Done;  // BadRequest for a problem of the request
    playback::Refusal refusal{};      // why nothing played; untold, for the caller
    std::size_t frames = 0;           // evaluated; fewer than the range's on a stop
    double seconds = 0;               // the evaluation loop's, sinks included
};

// Plays the document into sink; the module must be started, and the document stays the caller's.
// The fill's line goes to out and its problems to err (then Failed).
// A problem of the request or the document comes back in `refusal`, untold.
// A kind of point file that will not play as its keys say is told once on err (then DoneInPart).
// Kinds: missing, unreadable, of another count, short; the line names the first and the frames lost.
// An asked range that reaches past the keys is told once.
Played PlayDocument(EptDocument* document, const playback::Request& request, playback::FrameSink& sink,
                    std::ostream& out, std::ostream& err);

}  // namespace app::jobs
