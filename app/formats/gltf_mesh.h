// An object's faces and texture coordinates laid out as a glTF primitive wants them: one texture
// coordinate per vertex and triangles. Vertices 0 to N-1 are the object's points in their order, so
// that a pipeline can map the file back onto the cache; a point that its faces give more than one
// texture coordinate is repeated after them, once for each further coordinate, and moves with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/formats/frame_writer.h"
#include "app/formats/texture_coordinate.h"

namespace app::gltf {

struct MeshLayout {
    std::size_t points = 0;
    std::vector<uint32_t> repeated;  // for vertex points + i, the point it repeats
    // One per vertex, (u, 1 - v) as glTF counts v from the top; empty when no face has any.
    std::vector<float> textureCoordinates;
    // Each polygon as a fan from its first corner, in the faces' order; faces of fewer than three
    // corners, with a corner past the points or the texture coordinates, or reaching into other
    // objects' points are left out.
    std::vector<uint32_t> triangles;

    std::size_t Vertices() const { return points + repeated.size(); }
};

MeshLayout LayOut(const PlayedObject& object);

// The points of every vertex, x y z each, repeats included.
void VertexPositions(const MeshLayout& layout, std::span<const EptPoint> points, std::vector<float>& out);

}  // namespace app::gltf
