/*
 * Turns an object's polygons into triangles over vertices of one texture coordinate each, and
 * fills in the positions of those vertices. LayOut settles the vertex order, points first and
 * repeats after them. VertexPositions writes in that same order, so it needs at least
 * layout.points points, numbered as in the object the layout was made from.
 */
#include "app/formats/gltf_mesh.h"

#include <map>
#include <utility>

namespace app::gltf {

MeshLayout LayOut(const PlayedObject& object) {
    MeshLayout layout;
    layout.points = object.pointCount;
    const std::size_t textures = object.textureCoordinates.size();
    bool textured = false;
    for (const PlayedFace& face : object.faces)
        textured = textured || (!face.textures.empty() && textures > 0);

    constexpr int32_t None = -1;
    std::vector<int32_t> firstTexture(textured ? layout.points : 0, None);
    std::map<std::pair<uint32_t, int32_t>, uint32_t> repeats;  // (point, texture) to its vertex
    std::vector<int32_t> repeatTexture;
    auto vertexOf = [&](uint32_t point, int32_t texture) -> uint32_t {
        if (texture == None) return point;
        if (firstTexture[point] == None) firstTexture[point] = texture;
        if (firstTexture[point] == texture) return point;
        // The new vertex's number is taken before the point is pushed, so it is the place the push
        // gives it: with 4 points and no repeats yet, the first repeat is vertex 4. A pair met
        // before keeps its earlier vertex.
        const auto [at, made] =
            repeats.emplace(std::pair{point, texture}, static_cast<uint32_t>(layout.Vertices()));
        if (made) {
            layout.repeated.push_back(point);
            repeatTexture.push_back(texture);
        }
        return at->second;
    };

    std::vector<uint32_t> corners;
    for (const PlayedFace& face : object.faces) {
        if (face.corners.size() < 3 || !face.local) continue;
        // A face whose texture count differs from its corner count still gives triangles, on the
        // points' own vertices.
        const bool withTextures = textured && face.textures.size() == face.corners.size();
        // All corners are checked before one goes to vertexOf, which indexes by point and records
        // textures; a face dropped halfway would leave repeats that no triangle uses.
        bool inRange = true;
        for (std::size_t i = 0; i < face.corners.size(); ++i) {
            inRange =
                inRange && face.corners[i] >= 0 && static_cast<std::size_t>(face.corners[i]) < layout.points;
            if (withTextures)
                inRange =
                    inRange && face.textures[i] >= 0 && static_cast<std::size_t>(face.textures[i]) < textures;
        }
        if (!inRange) continue;
        corners.clear();
        for (std::size_t i = 0; i < face.corners.size(); ++i)
            corners.push_back(
                vertexOf(static_cast<uint32_t>(face.corners[i]), withTextures ? face.textures[i] : None));
        // Corners a b c d give a b c and a c d.
        for (std::size_t i = 1; i + 1 < corners.size(); ++i)
            layout.triangles.insert(layout.triangles.end(), {corners[0], corners[i], corners[i + 1]});
    }

    if (!textured) return layout;
    layout.textureCoordinates.reserve(2 * layout.Vertices());
    auto add = [&](int32_t texture) {
        const TextureCoordinate coordinate =
            texture == None ? TextureCoordinate{}
                            : object.textureCoordinates[static_cast<std::size_t>(texture)];
        layout.textureCoordinates.push_back(coordinate.u);
        layout.textureCoordinates.push_back(1.0f - coordinate.v);
    };
    // The same order as the vertices: one for each point, then one for each repeat.
    for (int32_t texture : firstTexture) add(texture);
    for (int32_t texture : repeatTexture) add(texture);
    return layout;
}

void VertexPositions(const MeshLayout& layout, std::span<const EptPoint> points, std::vector<float>& out) {
    out.resize(3 * layout.Vertices());
    float* to = out.data();
    for (std::size_t i = 0; i < layout.points; ++i, to += 3) {
        to[0] = points[i].x;
        to[1] = points[i].y;
        to[2] = points[i].z;
    }
    for (uint32_t point : layout.repeated) {
        to[0] = points[point].x;
        to[1] = points[point].y;
        to[2] = points[point].z;
        to += 3;
    }
}

}  // namespace app::gltf
