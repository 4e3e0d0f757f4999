// OBJ files as documents: each `o` statement starts a mesh object named after it, points before any
// `o` form one object named after the file, and every object keeps its points in file order.
#pragma once

#include <string>
#include <string_view>

#include "host/host_api.h"

namespace hostapp {

// True when every line of the text is blank, a comment, or starts with an OBJ statement keyword, and
// the text holds no zero byte. A UTF-8 byte-order mark at the start is no part of the first line.
bool LooksLikeObj(std::string_view text);

// A new scene document (owned by the scene) with the file's objects, points and faces; its path is
// `file` and its active object the first object. Null, leaving no document behind, when the file
// cannot be read, is not OBJ, refers to points it does not define (in a face, line or point
// statement), or holds a number whose exponent has more than four digits after its leading zeros
// (no coordinate needs one, and the OBJ library's number parser overflows on them). Then error, when
// given, holds the reason in one line, naming the line of the file where there is one.
EptDocument* LoadObjDocument(const std::string& file, std::string* error = nullptr);

}  // namespace hostapp
