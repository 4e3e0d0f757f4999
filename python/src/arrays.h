// Points between the host and numpy: (N, 3) float32 arrays, copied both ways, so no array ever
// points into the host's scene.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "host/host_api.h"

namespace ept_python {

// A new (N, 3) float32 array of the points. Needs the GIL.
pybind11::array_t<float> PointArray(const std::vector<EptPoint>& points);

// The points of anything numpy reads as an (N, 3) array of numbers, cast to float32. ValueError
// (naming `what`) for another shape; TypeError for values that are no numbers. Needs the GIL.
std::vector<EptPoint> PointsOf(const pybind11::handle& value, const std::string& what);

// A (F, N, 3) array (or a sequence of (N, 3) arrays) as F point lists of one count. ValueError for
// another shape, no frames or frames of different counts. Needs the GIL.
std::vector<std::vector<EptPoint>> FramesOf(const pybind11::handle& value, const std::string& what);

// A new (F, N, 3) float32 array of frames of one point count. Needs the GIL.
pybind11::array_t<float> FrameArray(const std::vector<std::vector<EptPoint>>& frames);

}  // namespace ept_python
