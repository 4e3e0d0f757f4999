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
    Outcome outcome = Outcome::Done;                      // BadRequest for a problem of the request
    playback::Refusal refusal;                            // why nothing played; untold, for the caller
    std::size_t frames = 0;                               // evaluated; fewer than the range's on a stop
    double seconds = 0;                                   // the evaluation loop's, sinks included
};

// Plays the document into sink. The fill's line goes to out and its problems to err (then Failed);
// a problem of the request or the document comes back in `refusal`, untold. Before playing, each
// kind of point file that will not play as its keys promise (missing, unreadable, of another count,
// short) is told once on err, naming the first and the frames it costs (then DoneInPart), and an
// asked range that reaches past the keys once. The module must be
// started; the document stays the caller's.
Played PlayDocument(EptDocument* document, const playback::Request& request, playback::FrameSink& sink,
                    std::ostream& out, std::ostream& err);

}  // namespace app::jobs
