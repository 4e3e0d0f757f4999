// What a view page shows of a document: the points of all its objects as one mesh, so that faces
// that join points of several objects are drawn too, and static objects stand beside animated ones.
// `ept view` collects one frame of points after each evaluation of the document.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_api.h"

namespace app {

struct ViewMesh {
    std::vector<EptObject*> objects;  // those with points, in document order (children after their parent)
    std::vector<std::vector<int32_t>> faces;  // into the points of those objects, one after another
};

// The document's objects with points, and their faces as corners into those points, one after another.
// A face that names a point that is not there is left out.
ViewMesh CollectViewMesh(EptDocument* document);

// The objects' points as they are now, one after another: one frame of the page.
std::vector<EptPoint> ViewPoints(const ViewMesh& mesh);

}  // namespace app
