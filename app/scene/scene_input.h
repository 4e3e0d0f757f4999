// The SCENE argument of the ept commands: an OBJ file or a saved scene, loaded as one document.
#pragma once

#include <string>

#include "host/host_api.h"

namespace app {

// A new document (owned by the scene) from a saved scene, known by its suffix "eptscene" or under
// any other name by its content, or else from an OBJ file. The path is made absolute first, as a
// host's documents know their full path, so the file search from the document does not depend on
// the working folder. Null, with "<absolute path>: <reason>" in error, when the file is missing, is a
// folder, is neither a saved scene nor OBJ, or cannot be loaded as the one it looks like.
EptDocument* LoadSceneInput(const std::string& path, std::string& error);

// Whether LoadSceneInput takes the file for a saved scene (by its suffix or its content) rather than
// for OBJ; false also for a file it cannot read.
bool IsSavedSceneInput(const std::string& path);

}  // namespace app
