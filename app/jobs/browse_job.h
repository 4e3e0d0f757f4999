// `ept browse`: what a person does with the browse button of a point-cache key or sequence in a
// host's parameter display. The button sends the node message 18 for the browse parameter, whose
// chooser the command line answers, then message 20, as after every edit; the scene is then saved
// over itself, through the safe write that keeps the previous file until the new one is whole.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

struct BrowseRequest {
    int32_t key = 0;        // counted from 0 in time order
    bool sequence = false;  // the sequence's button, else the key's
    std::string choose;     // answers the chooser; empty: a terminal asks
};

// What a browse came to.
struct Browsed {
    Outcome outcome = Outcome::Failed;
    std::string target;          // how a person names what was browsed: "key 2 (frame 2) of "Walker""
    bool nothingChosen = false;  // the chooser got no answer (untold, for the caller to word)
    bool asked = false;          // ... though it asked for one
};

// Presses the browse button of the first point-cache sequence of the active object (else the first
// mesh with one), answers its chooser, and saves the document over its file when the node changed.
// One line on out for what changed; problems on err, but for a chooser left unanswered.
Browsed Browse(EptDocument* document, const BrowseRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
