// OBJ files as plain data, read in one pass over their bytes: each `o` statement starts an object
// named after it, points before any `o` form one object of their own, and every object keeps its
// points and faces in file order, the file's texture coordinates with the faces that name them. The
// reader keeps no state between calls, so threads may read files side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/formats/face_statement.h"
#include "app/formats/texture_coordinate.h"
#include "host/host_api.h"

namespace app {

struct ObjData {
    // An object with the faces stated while it was the latest one.
    struct Object {
        std::string name;
        std::vector<EptPoint> points;
        int64_t firstPoint = 0;             // the index of points[0] among all points of the file
        std::vector<int32_t> corners;       // each face's corners in turn, 0-based into all points
        std::vector<std::size_t> faceEnds;  // where each face's corners end in `corners`
        // Empty when no face of the object has texture coordinates; else one per corner, 0-based
        // into the file's textureCoordinates, -1 throughout a face without them.
        std::vector<int32_t> cornerTextures;
        // The `usemtl`, `g` and `s` statements among its faces, in file order; those in force when
        // the object starts come first, and of two of a kind before one face the later only.
        std::vector<FaceStatement> statements;
    };
    std::vector<Object> objects;                        // in file order
    std::vector<TextureCoordinate> textureCoordinates;  // every `vt` of the file, in file order
    std::vector<std::string> materialLibraries;         // what each `mtllib` names, in file order
};

// True when the text holds no zero byte and every statement starts with an OBJ keyword. A UTF-8
// byte-order mark at the start is no part of the first statement.
bool LooksLikeObj(std::string_view text);

// Reads the text of an OBJ file into out; unnamedObject names the object of points before any `o`.
// Keeps `o`, `v` (x y z), `vt` (u v w), `f`, and `mtllib`, `usemtl`, `g` and `s` as their text; checks
// `vn`, `l` and `p`; skips comments and other statements. A face keeps texture coordinates when every corner
// names one ("7/2", "7/2/3") that the file has defined by then; else it has none (they are no part of what a
// face joins, so they refuse nothing). A backslash that ends a line carries the statement on to the next
// line, as a blank between words. False, out empty and a one-line reason in error (naming the line where
// there is one), when the text holds a zero byte or a statement that is not OBJ, refers to points it does not
// define (in a face, line or point statement), or holds a number whose exponent has more than four digits
// after its leading zeros. Throws std::bad_alloc when memory runs out, and nothing else.
bool ReadObjText(std::string_view text, std::string_view unnamedObject, ObjData& out, std::string& error);

// ReadObjText on the file's bytes, its points before any `o` named after the file without suffix.
// False, out empty and a one-line reason in error, when the file cannot be read, ReadObjText refuses
// it, or memory runs out ("not enough memory for the file").
bool ReadObj(const std::string& file, ObjData& out, std::string& error);

}  // namespace app
