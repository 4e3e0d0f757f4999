// Played-back frames as OBJ files, one file per object and frame, that any modelling package opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/formats/frame_writer.h"
#include "app/formats/texture_coordinate.h"
#include "host/host_api.h"

namespace app {

// "OBJECT_0000.obj" for frame 0, OBJECT as GateFileName gives it; more digits past frame 9999
// (the OBJ row's PlayFileName).
std::string ObjFrameFileName(std::string_view objectName, std::size_t frame);

// The text of an OBJ file: per object "o" with its name (none for an empty name), "v"s, "vt"s, "f"s,
// and statements such as "usemtl" between them. A number is written in the shortest form that reads
// back to the same float; "nan", "inf", "-inf". No normals: they would not fit points that have moved.
class ObjText {
public:
    ObjText() = default;
    explicit ObjText(std::string_view name) { Object(name); }
    void Object(std::string_view name);
    void Statement(std::string_view statement);  // on a line of its own
    void Point(const EptPoint& point);
    void Texture(const TextureCoordinate& coordinate);  // "vt u v", and w when it is not 0
    // 0-based corners into the object's points; textureCorners, when not empty, one per corner into
    // its texture coordinates ("f 1/1 2/2 3/3"). The offsets are the points and texture coordinates
    // of the file before the object's.
    void Face(std::span<const int32_t> corners, std::span<const int32_t> textureCorners = {},
              int64_t pointOffset = 0, int64_t textureOffset = 0);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// `ept play`'s writer of OBJ frames: one file per animated object and frame, or for a scene whose
// objects came in one file a frame, one file a frame holding every object; numbered by the order
// played from the first file number on, each written whole as its frame comes, with the scene's
// material libraries and its materials, groups and smoothing among the faces.
std::unique_ptr<FrameWriter> ObjFramesWriter(const CacheFormat& format);

}  // namespace app
