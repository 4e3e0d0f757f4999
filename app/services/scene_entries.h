// The scene entries of the interface table: documents, objects, points, parameters and nodes, as
// the module reaches them.
#pragma once

#include <functional>
#include <string>

#include "host/host_api.h"

namespace app {

// Told of every LoadDocument the module asks for, with the file and the new document (null when it
// did not load, with the one-line reason in whyNot), before the module sees it: the command line
// follows a run's progress so, and says why a file did not load, which the module is never told.
// One observer at a time; an empty function removes it, and so does ResetHost.
using DocumentLoadObserver =
    std::function<void(const std::string& file, EptDocument* loaded, const std::string& whyNot)>;
void ObserveDocumentLoads(DocumentLoadObserver observer);

}  // namespace app
