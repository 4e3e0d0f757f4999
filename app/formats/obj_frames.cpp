#include "app/formats/obj_frames.h"

#include <charconv>
#include <cstdio>

#include "app/files/name_gate.h"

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
    return GateFileName(objectName, 0).component + number;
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

void ObjText::Texture(const TextureCoordinate& coordinate) {
    text_ += "vt ";
    AppendFloat(text_, coordinate.u);
    text_ += ' ';
    AppendFloat(text_, coordinate.v);
    if (coordinate.w != 0.0f) {
        text_ += ' ';
        AppendFloat(text_, coordinate.w);
    }
    text_ += '\n';
}

void ObjText::Face(std::span<const int32_t> corners, std::span<const int32_t> textureCorners) {
    text_ += 'f';
    for (std::size_t i = 0; i < corners.size(); ++i) {
        text_ += ' ' + std::to_string(corners[i] + 1);
        if (i < textureCorners.size()) text_ += '/' + std::to_string(textureCorners[i] + 1);
    }
    text_ += '\n';
}

}  // namespace app
