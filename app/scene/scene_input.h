// The SCENE argument of the ept commands: an OBJ file or a saved scene, loaded as one document.
#pragma once

#include <string>

#include "app/problems/problem.h"
#include "app/scene/owned_document.h"
#include "host/host_api.h"

namespace app {

// A new document from a saved scene (by its suffix "eptscene" or its content), or else an OBJ file.
// The scene owns the document; its path is made absolute, so file search ignores the working folder.
// Null, with "<absolute path>: <reason>" in error, when the file is missing, a folder or neither format.
// Null so too when it cannot be loaded as the one it looks like.
EptDocument* LoadSceneInput(const std::string& path, std::string& error);
// The same document, owned; null after the failure to load it (the loader's line its reason), so that
// every front end and job that loads a SCENE argument reports it as one problem.
scene::OwnedDocument LoadSceneInput(const std::string& path, Problems& problems);

// Whether LoadSceneInput takes the file for a saved scene (by suffix or content) rather than OBJ.
// False also for a file it cannot read.
bool IsSavedSceneInput(const std::string& path);

}  // namespace app
