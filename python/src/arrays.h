// Points between the host and numpy: (N, 3) float32 arrays, copied both ways, so no array ever
// points into the host's scene; files are read straight into them.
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

// A (F, N, 3) array (or a sequence of (N, 3) arrays) of float32, C-contiguous: the array itself
// when it is one already, else numpy's cast of it. ValueError for another shape, no frames or no
// points; TypeError for values that are no numbers. Needs the GIL.
pybind11::array_t<float, pybind11::array::c_style> FramesArray(const pybind11::handle& value,
                                                               const std::string& what);

// FramesArray's frames as F point lists. Needs the GIL.
std::vector<std::vector<EptPoint>> FramesOf(const pybind11::handle& value, const std::string& what);

// Where points are read into: a writable, C-contiguous numpy array of float32 in the machine's
// byte order, whose last axis is 3 (x, y, z). rows: the points it holds.
struct PointsOut {
    EptPoint* data;
    std::size_t rows;
};
// out checked as above and as (rows, 3); TypeError for anything but such an array of float32,
// ValueError for another shape, a read-only array or one that is not C-contiguous. Needs the GIL.
PointsOut PointsOutOf(const pybind11::handle& out, const std::string& what);

// A new (F, N, 3) float32 array of frames of one point count. Needs the GIL.
pybind11::array_t<float> FrameArray(const std::vector<std::vector<EptPoint>>& frames);

}  // namespace ept_python
