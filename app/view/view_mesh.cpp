/*
 * Joins the points of a document's objects into one numbering and rewrites their faces into it.
 * ViewPoints later puts the points together in the same object order, so the corners fit its
 * result as long as every object keeps the point count it had when the mesh was collected.
 */
#include "app/view/view_mesh.h"

#include "app/scene/scene.h"

namespace app {

ViewMesh CollectViewMesh(EptDocument* document) {
    ViewMesh mesh;
    for (EptObject* object : scene::AllObjects(document))
        if (!scene::Points(object).empty()) mesh.objects.push_back(object);
    std::size_t total = 0;
    for (EptObject* object : mesh.objects) total += scene::Points(object).size();
    std::size_t first = 0;
    for (EptObject* object : mesh.objects) {
        for (const scene::Face& face : scene::Faces(object)) {
            std::vector<int32_t> corners;
            corners.reserve(face.corners.size());
            bool inside = true;
            // With objects of 8 and 4 points, local corner 2 of the second becomes 10; a face that
            // is not local already counts over all 12.
            const std::size_t reach = face.local ? scene::Points(object).size() : total;
            for (int32_t corner : face.corners) {
                inside = inside && corner >= 0 && static_cast<std::size_t>(corner) < reach;
                corners.push_back(static_cast<int32_t>(face.local ? first + corner : corner));
            }
            if (inside) mesh.faces.push_back(std::move(corners));
        }
        first += scene::Points(object).size();
    }
    return mesh;
}

std::vector<EptPoint> ViewPoints(const ViewMesh& mesh) {
    std::vector<EptPoint> points;
    for (EptObject* object : mesh.objects) {
        const std::vector<EptPoint>& own = scene::Points(object);
        points.insert(points.end(), own.begin(), own.end());
    }
    return points;
}

}  // namespace app
