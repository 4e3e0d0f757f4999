// Saved scenes (".eptscene"): one document as versioned JSON, complete in itself: the frame rate, the
// tree of objects with their points and faces, and the animation nodes with their parameters.
#pragma once

#include <string>
#include <string_view>

#include "host/host_api.h"

namespace app {

// The version this host writes, and the newest it reads.
constexpr int SceneFileVersion = 2;

// The text that marks a file as a saved scene (its "format" member).
constexpr std::string_view SceneFileFormat = "ept scene";

// True when the text starts, after white space, the way every saved scene does: a JSON object.
bool LooksLikeScene(std::string_view text);

// Writes the document to `file` whole; a failed save leaves the previous file as it was.
// The document's path is not changed.
// False, with "<file>: <reason>" in error, when it cannot be written.
bool SaveScene(EptDocument* document, const std::string& file, std::string& error);

// A new document as the file saved it, its path (value 1012) `file`; the scene owns it.
// Nodes are made as the host makes them, so the module initialises them; saved parameters come after.
// Null, with "<file>: <reason>" in error and nothing left behind, when the file cannot be read.
// Null so too for no saved scene, one cut short or of a newer version, or an unregistered node type.
EptDocument* LoadScene(const std::string& file, std::string& error);

}  // namespace app
