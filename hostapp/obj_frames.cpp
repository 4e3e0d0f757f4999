/*
 * Names and writes the OBJ file for one object in one frame. WriteObjFile gathers the whole text
 * in memory and passes it to ReplaceFile in one call, so a file is never touched with partial
 * text.
 */
#include "hostapp/obj_frames.h"

#include <charconv>
#include <cstdio>

#include "hostapp/replacing_writer.h"
#include "hostapp/scene.h"

namespace hostapp {
namespace {

void AppendFloat(std::string& out, float value) {
    char digits[32];
    // Without a precision, to_chars picks the shortest digits that read back to the same float,
    // whatever the locale: 0.1f becomes "0.1".
    auto [end, failure] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, failure == std::errc() ? end : digits);
}

}  // namespace

std::string SafeObjectFileName(std::string_view objectName) {
    if (objectName.empty()) return "unnamed";
    std::string safe(objectName);
    for (char& c : safe)
        if (c == '/' || c == ':' || c == '\\') c = '_';
    return safe;
}

std::string ObjFrameFileName(std::string_view objectName, std::size_t frame) {
    char number[32];
    // Four digits are a minimum: frame 7 of "a/b" gives "a_b_0007.obj".
    std::snprintf(number, sizeof number, "_%04zu.obj", frame);
    return SafeObjectFileName(objectName) + number;
}

bool WriteObjFile(EptObject* object, const std::string& file, std::string& error) {
    std::string text;
    if (!object->name.empty()) {
        // A line break would end the statement early.
        std::string name = object->name;
        for (char& c : name)
            if (c == '\n' || c == '\r') c = ' ';
        text += "o " + name + "\n";
    }
    const std::vector<EptPoint>& points = scene::Points(object);
    for (const EptPoint& point : points) {
        text += "v ";
        AppendFloat(text, point.x);
        text += ' ';
        AppendFloat(text, point.y);
        text += ' ';
        AppendFloat(text, point.z);
        text += '\n';
    }
    for (const scene::Face& face : scene::Faces(object)) {
        // Corners of such a face are document-wide and would name wrong points here.
        if (!face.local) continue;
        text += 'f';
        // Corners are stored from 0 and OBJ counts from 1, so corner 0 is written as 1.
        for (int32_t corner : face.corners) text += ' ' + std::to_string(corner + 1);
        text += '\n';
    }

    return ReplaceFile(file, text, error);
}

}  // namespace hostapp
