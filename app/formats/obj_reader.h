// OBJ files as plain data: each `o` statement starts an object named after it, points before any
// `o` form one object named after the file, and every object keeps its points in file order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"

namespace app {

struct ObjData {
    struct Object {
        std::string name;
        std::vector<EptPoint> points;
        // Each face as 0-based corners into all points of the file, counted in file order.
        std::vector<std::vector<int32_t>> faces;
    };
    std::vector<Object> objects;  // in file order
};

// True when every line is blank, a comment or an OBJ statement, and the text holds no zero byte.
// A UTF-8 byte-order mark at the start is no part of the first line.
bool LooksLikeObj(std::string_view text);

// Reads the file's objects, points and faces into out.
// False, out empty and a one-line reason in error (naming the line where there is one), when the file
// cannot be read, is not OBJ, refers to points it does not define, or holds a number whose exponent
// has more than four digits after its leading zeros.
bool ReadObj(const std::string& file, ObjData& out, std::string& error);

}  // namespace app
