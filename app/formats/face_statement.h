// The statements of an OBJ file that say how the faces after them are drawn and grouped: the
// material (`usemtl`), the groups (`g`) and the smoothing group (`s`). They belong to no point or
// face, so the host keeps them beside an object's faces to write them back where they stood.
#pragma once

#include <cstddef>
#include <string>

namespace app {

struct FaceStatement {
    std::size_t beforeFace = 0;  // the index, among its object's faces, of the first face it applies to
    std::string text;            // the whole statement as written back: "usemtl wood", "s 1"
};

}  // namespace app
