// What the keys of a document's point-cache tracks will play, worked out before playing: a key
// whose file is missing, unreadable, of another point count than its mesh, or shorter than its
// count plays something other than the key promises, and the person should hear it once.
#pragma once

#include <string>

#include "app/playback/playback.h"
#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::playback {

// One problem of that weight for each kind of fault among the files the range plays, in the order
// MissingKeyFile, UnreadableKeyFile, CountDiffers, ShortKeyFile, UnnamedKey: about the kind's first
// file in play
// order (a key that names no file: its object, and its place in time order), with the distinct files
// of the kind, the frames of the range that play one of them, and
// scene for the fix of a missing one. Files are found as the module finds them: in the sequence's
// folder, else by the host's search from the document's path. Answers whether there was any.
bool CheckKeyFiles(EptDocument* document, const Range& range, const std::string& scene, Weight weight,
                   Problems& problems);

}  // namespace app::playback
