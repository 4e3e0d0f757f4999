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

// What a reading keeps: everything, or the objects and their points alone. A reading of points
// makes every check that a reading of everything makes, so it refuses exactly the same texts with
// the same reasons; faces, texture coordinates and the statements about faces then go unkept.
enum class ObjKeep { Everything, Points };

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
// define (in a face, line or point statement), holds a number whose exponent has more than four digits
// after its leading zeros, or a `v` or `vt` coordinate that is no number. Throws std::bad_alloc when memory
// runs out, and nothing else.
bool ReadObjText(std::string_view text, std::string_view unnamedObject, ObjData& out, std::string& error,
                 ObjKeep keep = ObjKeep::Everything);

// ReadObjText on the file's bytes, its points before any `o` named after the file without suffix.
// The file is read a block at a time, so only what the reading keeps is held whole.
// False, out empty and a one-line reason in error, when the file cannot be read, ReadObjText refuses
// it, or memory runs out ("not enough memory for the file").
bool ReadObj(const std::string& file, ObjData& out, std::string& error, ObjKeep keep = ObjKeep::Everything);

// The object of points before any `o` of the file: its name without folder and suffix.
std::string UnnamedObjectOf(const std::string& file);

// ---- One file read in pieces, side by side ------------------------------------------------------
// A file's text cut where statements start can be read piece by piece on several threads, each piece
// without the text before it, and the pieces joined in their order give what ReadObjText gives when it
// keeps points. What a piece alone cannot judge (a refusal and where it stands, a corner naming points
// defined before the piece) the join checks, or leaves to a reading from the start.

// The points of a piece and the objects its `o` statements start; the points before its first `o`
// belong to the object the text before it left open.
struct ObjPiece {
    struct Start {
        std::size_t firstPoint;  // into points
        std::string name;
    };
    std::vector<EptPoint> points;  // in file order
    std::vector<Start> objects;    // in file order
    // How many points the text before the piece must define for every corner the piece names.
    int64_t pointsNeeded = 0;
    // False when the piece holds what only a reading from the file's start can judge or word:
    // anything ReadObjText refuses, and faces it refuses only at the end.
    bool readAlone = true;
};

// The first place at or after `from` where a statement of the text starts for certain: after a line
// end that no backslash carries on. text must hold the three bytes before `from`, or start the file
// (where 0 is such a place). text.size() when there is none.
std::size_t StatementStart(std::string_view text, std::size_t from);

// Reads text, which starts and ends where statements do (StatementStart, or the file's start and
// end), into out, cleared first; atFileStart for the piece that starts the file. out's points keep
// their room from piece to piece. Throws std::bad_alloc when memory runs out, and nothing else.
void ReadObjPiece(std::string_view text, bool atFileStart, ObjPiece& out);

// The objects of a file's pieces, given in file order, into out as ReadObjText keeping points makes
// them; the pieces' points are moved or copied out. False, out empty, when a piece cannot be read
// alone or names points that the pieces before it do not define: ReadObj then tells why from the
// file's start. Throws std::bad_alloc when memory runs out.
bool JoinObjPieces(std::vector<ObjPiece>& pieces, std::string_view unnamedObject, ObjData& out);

}  // namespace app
