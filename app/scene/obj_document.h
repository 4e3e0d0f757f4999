// The scene's side of OBJ files: documents built from them, and objects written back as them.
#pragma once

#include <string>

#include "host/host_api.h"

namespace app {

// A new document of the file's mesh objects, points and faces, with the texture coordinates of
// each object's own faces; its path `file`, its first object active.
// The scene owns the document.
// Null, leaving no document behind, when ReadObj refuses the file; error, when given, then holds why.
EptDocument* LoadObjDocument(const std::string& file, std::string* error = nullptr);

// Writes the object's current points, its texture coordinates and its own faces as one OBJ file
// (see ObjText).
// Faces that reach into other objects' points are left out: the file holds this object alone.
// False, with "<file>: <reason>" in error, when it cannot be written; a previous file stays whole.
bool WriteObjFile(EptObject* object, const std::string& file, std::string& error);

}  // namespace app
