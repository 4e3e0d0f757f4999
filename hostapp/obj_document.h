// OBJ files as documents: each `o` statement starts a mesh object named after it, points before any
// `o` form one object named after the file, and every object keeps its points in file order.
#pragma once

#include <string>
#include <string_view>

#include "host/host_api.h"

namespace hostapp {

// True when every line of the text is blank, a comment, or starts with an OBJ statement keyword, and
// the text holds no zero byte.
bool LooksLikeObj(std::string_view text);

// A new scene document (owned by the scene) with the file's objects, points and faces; its path is
// `file` and its active object the first object. Null, leaving no document behind, when the file
// cannot be read, is not OBJ, or refers to points it does not define.
EptDocument* LoadObjDocument(const std::string& file);

}  // namespace hostapp
