// The scene entries of the interface table: documents, objects, points, parameters and nodes, as
// the module reaches them.
#pragma once

#include <functional>
#include <string>

#include "host/host_api.h"

namespace app {

// Tells observer of every LoadDocument the module asks for, before the module sees the document.
// The document is null when the file did not load, with the one-line reason in whyNot.
// One observer at a time; an empty function removes it, and so does ResetHost.
using DocumentLoadObserver =
    std::function<void(const std::string& file, EptDocument* loaded, const std::string& whyNot)>;
void ObserveDocumentLoads(DocumentLoadObserver observer);

// Where LoadDocument takes its documents from while a job converts files in a known order: the
// read-ahead's documents of objects and points (DocumentReadAhead::Load); null: every file is loaded
// whole at its turn. One at a time, kept alive by the caller while set; ResetHost forgets it.
class DocumentReadAhead;
void LoadDocumentsReadAhead(DocumentReadAhead* readAhead);

}  // namespace app
