// A texture coordinate as an OBJ file's `vt` statement gives it.
#pragma once

namespace app {

// u, v and the depth w of 3D textures, each 0 when the statement leaves it out.
struct TextureCoordinate {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
};

}  // namespace app
