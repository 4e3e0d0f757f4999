#include "app/formats/obj_frames.h"

#include <charconv>
#include <cstdio>

#include "app/formats/object_file_name.h"

namespace app {
namespace {

void AppendFloat(std::string& out, float value) {
    char digits[32];
    auto [end, failure] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, failure == std::errc() ? end : digits);
}

}  // namespace

std::string ObjFrameFileName(std::string_view objectName, std::size_t frame) {
    char number[32];
    std::snprintf(number, sizeof number, "_%04zu.obj", frame);
    return ObjectFileName(objectName) + number;
}

ObjText::ObjText(std::string_view name) {
    if (name.empty()) return;
    // A line break would end the statement early.
    std::string oneLine(name);
    for (char& c : oneLine)
        if (c == '\n' || c == '\r') c = ' ';
    text_ += "o " + oneLine + "\n";
}

void ObjText::Point(const EptPoint& point) {
    text_ += "v ";
    AppendFloat(text_, point.x);
    text_ += ' ';
    AppendFloat(text_, point.y);
    text_ += ' ';
    AppendFloat(text_, point.z);
    text_ += '\n';
}

void ObjText::Face(std::span<const int32_t> corners) {
    text_ += 'f';
    for (int32_t corner : corners) text_ += ' ' + std::to_string(corner + 1);
    text_ += '\n';
}

}  // namespace app
