// Saved scenes (".eptscene"): one document as versioned JSON, complete in itself: the frame rate, the
// tree of objects with their points and faces, and the animation nodes with their parameters.
#pragma once

#include <string>
#include <string_view>

#include "host/host_api.h"

namespace app {

// The version this host writes, and the newest it reads.
constexpr int SceneFileVersion = 1;

// The text that marks a file as a saved scene (its "format" member).
constexpr std::string_view SceneFileFormat = "ept scene";

// True when the text starts, after white space, the way every saved scene does: a JSON object.
bool LooksLikeScene(std::string_view text);

// Writes the document to `file` through a temporary file beside it that is then renamed over it, so
// a failed save leaves the previous file as it was. The document's path is not changed. False, with
// "<file>: <reason>" in error, when it cannot be written.
bool SaveScene(EptDocument* document, const std::string& file, std::string& error);

// A new document (owned by the scene) as the file saved it, its path (value 1012) `file`. Every node
// is made through the host's node creation for its registered type, so the module's allocator makes
// its data object and initialises it; the saved parameters then replace what the initialisation
// left. Null, with "<file>: <reason>" in error, when the file cannot be read, is no saved scene, is
// cut short, has a newer version, or names a node type no plug-in registered; nothing of it stays
// behind then (no document, no node).
EptDocument* LoadScene(const std::string& file, std::string& error);

}  // namespace app
