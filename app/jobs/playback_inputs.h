// The files a playback of a document reads, for the commands that write while they play (`ept play
// --out`, `ept view`) or save what they filled (`ept fill`) to keep their output off them: the
// scene file and every key's point file, where the module will read it.
#pragma once

#include <string>

#include "app/files/command_inputs.h"
#include "host/host_api.h"

namespace app::jobs {

// Adds the point file of every key of the document's point-cache tracks: in its sequence's folder,
// or else the file the host's search finds beside the document.
void AddKeyFileInputs(EptDocument* document, CommandInputs& inputs);

// The scene file and every key's point file.
CommandInputs PlaybackInputs(EptDocument* document, const std::string& sceneFile);

// What saving the document must not write over: every key's point file, and the scene file unless it
// is a saved scene, which a save is meant to replace (`ept fill SCENE` saves over SCENE).
CommandInputs SaveInputs(EptDocument* document, const std::string& sceneFile);

}  // namespace app::jobs
