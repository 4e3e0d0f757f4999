// `ept browse`: what a person does with the browse button of a point-cache key or sequence in a
// host's parameter display. The button sends the node message 18 for the browse parameter, whose
// chooser the command line answers, then message 20, as after every edit; the scene is then saved
// over itself, through the safe write that keeps the previous file until the new one is whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::jobs {

struct BrowseRequest {
    int32_t key = 0;        // counted from 0 in time order
    bool sequence = false;  // the sequence's button, else the key's
    std::string choose;     // answers the chooser; empty: a terminal asks
};

// What was browsed, as a person names it: a key (its place in time order and its frame) or the
// sequence, of a mesh.
struct BrowseTarget {
    std::optional<int32_t> key;  // none for the sequence
    double frame = 0;
    std::string object;
};

// What a browse came to: the node's value before and after, and whether the scene was saved.
struct Browsed {
    std::optional<BrowseTarget> target;
    std::string before, after;
    bool saved = false;
};

// Presses the browse button of the first point-cache sequence of the active object (else the first
// mesh with one), answers its chooser, and saves the document over its file when the node changed.
// Every reason nothing changed is a failure in problems; a key file chosen outside the sequence's
// folder, which the key keeps only the name of, a warning.
Browsed Browse(EptDocument* document, const BrowseRequest& request, Problems& problems);

}  // namespace app::jobs
