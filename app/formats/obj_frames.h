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

// The text of one OBJ file of one object: "o" with its name (none for an empty name), "v"s, "vt"s,
// "f"s. A number is written in the shortest form that reads back to the same float; "nan", "inf", "-inf".
// No normals: they would not fit points that have moved.
class ObjText {
public:
    explicit ObjText(std::string_view name);
    void Point(const EptPoint& point);
    void Texture(const TextureCoordinate& coordinate);  // "vt u v", and w when it is not 0
    // 0-based corners into the points; textureCorners, when not empty, one per corner into the
    // texture coordinates ("f 1/1 2/2 3/3").
    void Face(std::span<const int32_t> corners, std::span<const int32_t> textureCorners = {});
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// `ept play`'s writer of OBJ frames: one file per animated object and frame, numbered by the order
// played from the first file number on, each written whole as its frame comes.
std::unique_ptr<FrameWriter> ObjFramesWriter(const CacheFormat& format);

}  // namespace app
