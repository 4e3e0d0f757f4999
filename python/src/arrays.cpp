/*
 * Points cross between numpy arrays and vectors of EptPoint as whole blocks of memory, which needs
 * EptPoint to be exactly three floats in a row. Input to be copied is cast by Float32, then
 * checked for its shape; PointsOutOf casts nothing and hands back a pointer into the caller's own
 * array. The messages start with `what`, the caller's name for the value.
 */
#include "arrays.h"

#include <cstring>

namespace py = pybind11;

namespace ept_python {
namespace {

// numpy's own conversion, so lists, tuples and arrays of any numeric type are taken alike.
py::array_t<float, py::array::c_style | py::array::forcecast> Float32(const py::handle& value,
                                                                      const std::string& what) {
    py::module_ numpy = py::module_::import("numpy");
    py::object converted;
    try {
        converted = numpy.attr("asarray")(value, "float32");
    } catch (py::error_already_set& failure) {
        // numpy reports uneven lists and text that is no number with these two; anything else,
        // such as an interrupt, passes through as it is.
        if (!failure.matches(PyExc_ValueError) && !failure.matches(PyExc_TypeError)) throw;
        throw py::type_error(what + ": must be numbers (" + std::string(failure.what()) + ")");
    }
    // asarray leaves a float32 array with strides or Fortran order as it is; ensure copies such an
    // array into C order, which the block copies need.
    return py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(converted);
}

// Spelled as Python spells a tuple: (5,) for one axis, (4, 2) for two.
std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i) text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

}  // namespace

py::array_t<float> PointArray(const std::vector<EptPoint>& points) {
    py::array_t<float> array({static_cast<py::ssize_t>(points.size()), py::ssize_t{3}});
    if (!points.empty()) std::memcpy(array.mutable_data(), points.data(), points.size() * sizeof(EptPoint));
    return array;
}

std::vector<EptPoint> PointsOf(const py::handle& value, const std::string& what) {
    auto array = Float32(value, what);
    // The axis count is tested first, as shape(1) throws on an array of one axis. Shape (0, 3)
    // passes and gives no points, while an empty list has the shape (0,) and is refused.
    if (array.ndim() != 2 || array.shape(1) != 3)
        throw py::value_error(what + ": must have the shape (N, 3), not " + ShapeText(array));
    std::vector<EptPoint> points(static_cast<std::size_t>(array.shape(0)));
    if (!points.empty()) std::memcpy(points.data(), array.data(), points.size() * sizeof(EptPoint));
    return points;
}

PointsOut PointsOutOf(const py::handle& out, const std::string& what) {
    if (!py::isinstance<py::array>(out))
        throw py::type_error(what + ": must be a numpy array, not " +
                             std::string(py::str(py::type::handle_of(out).attr("__name__"))));
    // Borrowed, not converted: a converted copy would take the points and leave the caller's array
    // unchanged.
    auto array = py::reinterpret_borrow<py::array>(out);
    if (!py::array_t<float>::check_(array))
        throw py::type_error(what + ": must be a float32 array, not " + std::string(py::str(array.dtype())));
    if (array.ndim() != 2 || array.shape(1) != 3)
        throw py::value_error(what + ": must have the shape (N, 3), not " + ShapeText(array));
    if (!(array.flags() & py::array::c_style)) throw py::value_error(what + ": must be C-contiguous");
    if (!array.writeable()) throw py::value_error(what + ": is read-only");
    // The result holds no reference to the array, so the caller must keep `out` alive while it
    // uses the pointer.
    return {static_cast<EptPoint*>(array.mutable_data()), static_cast<std::size_t>(array.shape(0))};
}

py::array_t<float, py::array::c_style> FramesArray(const py::handle& value, const std::string& what) {
    auto array = Float32(value, what);
    if (array.ndim() != 3 || array.shape(2) != 3)
        throw py::value_error(what + ": must have the shape (frames, N, 3), not " + ShapeText(array));
    if (array.shape(0) == 0) throw py::value_error(what + ": holds no frames");
    if (array.shape(1) == 0) throw py::value_error(what + ": holds no points");
    return array;
}

std::vector<std::vector<EptPoint>> FramesOf(const py::handle& value, const std::string& what) {
    const auto array = FramesArray(value, what);
    const std::size_t count = static_cast<std::size_t>(array.shape(1));
    std::vector<std::vector<EptPoint>> frames(static_cast<std::size_t>(array.shape(0)));
    const float* data = array.data();
    for (std::vector<EptPoint>& frame : frames) {
        frame.resize(count);
        std::memcpy(frame.data(), data, count * sizeof(EptPoint));
        // Counted in floats, not points: in a (2, 4, 3) array the second frame starts at float 12.
        data += count * 3;
    }
    return frames;
}

py::array_t<float> FrameArray(const std::vector<std::vector<EptPoint>>& frames) {
    // The first frame sets the count, and that many points are read from every frame. No frames
    // give the shape (0, 0, 3).
    const std::size_t count = frames.empty() ? 0 : frames.front().size();
    py::array_t<float> array(
        {static_cast<py::ssize_t>(frames.size()), static_cast<py::ssize_t>(count), py::ssize_t{3}});
    float* data = array.mutable_data();
    for (const std::vector<EptPoint>& frame : frames) {
        std::memcpy(data, frame.data(), count * sizeof(EptPoint));
        data += count * 3;
    }
    return array;
}

}  // namespace ept_python
