// The scene's side of OBJ files: documents built from them, and objects written back as them.
#pragma once

#include <string>
#include <vector>

#include "app/formats/obj_reader.h"
#include "app/scene/scene.h"
#include "host/host_api.h"

namespace app {

// An OBJ file read and made into the objects of a document, before the scene holds them: plain data,
// so it may be made on any thread and dropped without a trace.
struct ObjDocumentParts {
    struct Object {
        std::string name;
        std::vector<EptPoint> points;
        std::vector<scene::Face> faces;
        std::vector<TextureCoordinate> textureCoordinates;  // of its own faces
        std::vector<FaceStatement> faceStatements;
    };
    std::vector<Object> objects;                 // in file order
    std::vector<std::string> materialLibraries;  // what each `mtllib` names, from the file's folder
};

// The parts of the file's document, with its faces and texture coordinates unless keep says points.
// False, out empty and why in error, when ReadObj refuses the file or memory runs out ("not enough
// memory for the file"). Touches no scene state.
bool ReadObjDocumentParts(const std::string& file, ObjDocumentParts& out, std::string& error,
                          ObjKeep keep = ObjKeep::Everything);

// The parts of a file's plain data (taken over). False, out empty and why in error, when memory runs out.
bool MakeObjDocumentParts(ObjData&& data, ObjDocumentParts& out, std::string& error);

// A new document of the parts (taken over), as LoadObjDocument makes it from the file they were read
// from. Null, leaving no document behind, when memory runs out; error, when given, then holds why.
EptDocument* AdoptObjDocument(const std::string& file, ObjDocumentParts&& parts,
                              std::string* error = nullptr);

// A new document of the file's mesh objects, points and faces, with the texture coordinates of
// each object's own faces (none of either when keep says points); its path `file`, its first object
// active. The scene owns the document.
// Null, leaving no document behind, when ReadObj refuses the file; error, when given, then holds why.
EptDocument* LoadObjDocument(const std::string& file, std::string* error = nullptr,
                             ObjKeep keep = ObjKeep::Everything);

// Writes the object's current points, its texture coordinates and its own faces as one OBJ file
// (see ObjText).
// Faces that reach into other objects' points are left out: the file holds this object alone.
// False, with "<file>: <reason>" in error, when it cannot be written; a previous file stays whole.
bool WriteObjFile(EptObject* object, const std::string& file, std::string& error);

}  // namespace app
