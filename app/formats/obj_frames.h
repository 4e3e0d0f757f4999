// Played-back frames as OBJ files, one file per object and frame, that any modelling package opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/host_api.h"

namespace app {

// "OBJECT_0000.obj" for frame 0, OBJECT as ObjectFileName gives it: numbered from 0000, with more digits past 9999.
std::string ObjFrameFileName(std::string_view objectName, std::size_t frame);

// The text of one OBJ file of one object: an "o" statement with its name (none for an empty name),
// a "v" per point in the shortest form that reads back to the same float ("nan", "inf" and "-inf"
// for those that are no number), an "f" per face.
class ObjText {
public:
    explicit ObjText(std::string_view name);
    void Point(const EptPoint& point);
    void Face(std::span<const int32_t> corners);  // 0-based corners into the points
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace app
