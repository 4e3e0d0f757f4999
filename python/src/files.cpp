// The exchange formats from Python, without the module: point files, PC2 and MDD, byte for byte as
// the host and the module write and read them.
#include <pybind11/stl.h>

#include <optional>

#include "app/formats/mdd.h"
#include "app/formats/pc2.h"
#include "app/formats/point_file.h"
#include "app/jobs/import_job.h"
#include "app/services/memory_cap.h"
#include "arrays.h"
#include "errors.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;

namespace ept_python {
namespace {

// The files' readers and writers touch the host's fault injection and memory cap, so they take
// the lock too; "<file>: <reason>" as `ept` words it.
template <typename Work>
void FileJob(const std::string& file, Work&& work) {
    // Filled by work under the lock and read after it. The write jobs leave their second parameter
    // unnamed, so a warning here comes from a reader.
    std::string error, warning;
    // Only work runs under the lock. It must not touch Python objects: read_folder's callback has
    // to take the GIL back inside Locked before it makes its array.
    const bool done = Locked([&] { return work(error, warning); });
    // A false answer counts as failure whatever else was set, so a warning that came with it is
    // dropped. This comes before any result is built, so callers never turn a half-read cache into
    // arrays.
    if (!done) throw Error(file + ": " + error);
    if (!warning.empty()) Warn(file + ": " + warning);
}

// Each key of values becomes an attribute, so values["samples"] is read as answer.samples.
py::object Namespace(py::kwargs values) {
    return py::module_::import("types").attr("SimpleNamespace")(**values);
}

}  // namespace

// Each function turns its Python arguments into C++ values before the lock and builds its Python
// answer after it. None of them asks for a live session, so they work with no ept.Host started.
void BindFiles(py::module_& module) {
    module.def(
        "read_points",
        [](const py::object& file, const py::object& out) -> py::object {
            const std::string path = PathOf(file, "file");
            // Empty for None, and this decides where the points are read: with an array, inside
            // the lock right after Open; without one, after the lock, once an array of the file's
            // count exists.
            std::optional<PointsOut> into;
            if (!out.is_none()) into = PointsOutOf(out, "out");
            // Declared outside the lambda because the reader opened there is used again below, for
            // its count and, without out, for the points.
            app::point_file::WholeReader reader;
            std::string error, warning;
            // Given an array, the points go into it at once; else into one made to the file's count,
            // without a copy in between.
            bool fits = true;
            // False means a failure described in error. A count that does not match is no such
            // failure: it answers true with fits false, so that it becomes a ValueError and not an
            // ept.Error. With 100 rows in out and 120 points in the file, Read is skipped, out
            // stays untouched and the message names both numbers.
            const bool read = Locked([&] {
                if (!reader.Open(path, app::memory::Cap(), error, warning)) return false;
                if (!into) return true;
                fits = reader.Count() == into->rows;
                return !fits || reader.Read(into->data, error);
            });
            // Tested before fits, which is still true when Open failed and says nothing then.
            if (!read) throw Error(path + ": " + error);
            if (!fits)
                throw py::value_error("out: has room for " + std::to_string(into->rows) + " points, " + path +
                                      " holds " + std::to_string(reader.Count()));
            // With out given, the caller's own array object is answered, not a copy of it.
            py::object points = out;
            if (!into) {
                // Made with the GIL held, as numpy needs. A file without points gives the shape
                // (0, 3), so callers can rely on two dimensions.
                py::array_t<float> made({static_cast<py::ssize_t>(reader.Count()), py::ssize_t{3}});
                bool whole;
                {
                    // Lets other Python threads run during the read; none of them can see the
                    // half-filled array, since nothing has handed it out yet. The block ends
                    // before Warn, which needs the GIL again.
                    py::gil_scoped_release released;
                    // The cast relies on an EptPoint being laid out as three floats in a row, like
                    // one row of the array.
                    whole = reader.Read(reinterpret_cast<EptPoint*>(made.mutable_data()), error);
                }
                if (!whole) throw Error(path + ": " + error);
                points = std::move(made);
            }
            // Comes last, so that with warnings turned into errors a given out is already filled
            // when the exception leaves.
            if (!warning.empty()) Warn(path + ": " + warning);
            return points;
        },
        py::arg("file"), py::arg("out") = py::none(),
        "The points of a point file (.ept) as an (N, 3) float32 array; a count of 0 or below reads as no "
        "points, as the module reads it. out: a C-contiguous (N, 3) float32 array to read into (a frame "
        "of read_folder's array, say), answered; ValueError when N is not the file's count. ept.Error for "
        "a file that cannot be read or is cut short.");
    module.def(
        "write_points",
        [](const py::object& file, const py::object& points) {
            const std::string path = PathOf(file, "file");
            // A vector of its own, so Python code that changes the array during the write cannot
            // change what goes into the file.
            std::vector<EptPoint> values = PointsOf(points, "points");
            FileJob(path, [&](std::string& error, std::string&) {
                return app::point_file::Write(path, values.data(), values.size(), error);
            });
        },
        py::arg("file"), py::arg("points"),
        "Writes (N, 3) points (cast to float32) as a point file, whole or not at all: a failed write "
        "leaves an earlier file of that name as it was.");
    module.def(
        "point_file_name",
        [](const std::string& name, std::size_t index) { return app::jobs::ImportedFileName(name, index); },
        py::arg("name"), py::arg("index"),
        "The name of frame index's point file for an object name, as `ept import` numbers them and the "
        "track filler plays them: 'Flag_0000.ept'.");
    module.def(
        "read_pc2",
        [](const py::object& file) {
            const std::string path = PathOf(file, "file");
            app::pc2::Cache cache;
            FileJob(path, [&](std::string& error, std::string& warning) {
                return app::pc2::Read(path, app::memory::Cap(), cache, error, warning);
            });
            py::kwargs values;
            values["samples"] = FrameArray(cache.samples);
            values["start_frame"] = cache.startFrame;
            values["sample_rate"] = cache.sampleRate;
            return Namespace(values);
        },
        py::arg("file"),
        "A PC2 cache: .samples (S, N, 3) float32, .start_frame and .sample_rate (frames per sample).");
    module.def(
        "write_pc2",
        [](const py::object& file, const py::object& samples, float startFrame, float sampleRate) {
            const std::string path = PathOf(file, "file");
            // The braces fill the fields by position: start frame, sample rate, then samples.
            app::pc2::Cache cache{startFrame, sampleRate, FramesOf(samples, "samples")};
            FileJob(path,
                    [&](std::string& error, std::string&) { return app::pc2::Write(path, cache, error); });
        },
        py::arg("file"), py::arg("samples"), py::arg("start_frame") = 0.0f, py::arg("sample_rate") = 1.0f,
        "Writes (S, N, 3) samples as a PC2 cache, whole or not at all.");
    module.def(
        "read_mdd",
        [](const py::object& file) {
            const std::string path = PathOf(file, "file");
            app::mdd::Cache cache;
            FileJob(path, [&](std::string& error, std::string& warning) {
                return app::mdd::Read(path, app::memory::Cap(), cache, error, warning);
            });
            // Copied into memory numpy owns, because cache ends with this call while the array
            // lives on.
            py::array_t<float> times(static_cast<py::ssize_t>(cache.times.size()));
            std::copy(cache.times.begin(), cache.times.end(), times.mutable_data());
            py::kwargs values;
            values["frames"] = FrameArray(cache.frames);
            values["times"] = times;
            return Namespace(values);
        },
        py::arg("file"), "An MDD cache: .frames (F, N, 3) float32 and .times (F,) float32, in seconds.");
    module.def(
        "write_mdd",
        [](const py::object& file, const py::object& frames, const py::object& times) {
            const std::string path = PathOf(file, "file");
            app::mdd::Cache cache;
            cache.frames = FramesOf(frames, "frames");
            // asarray takes lists and integers too, and raises numpy's own error for what it
            // cannot cast. The c_style flag makes the values contiguous, which the pointer range
            // below needs: a slice such as t[::2] is copied together first.
            auto seconds = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(
                py::module_::import("numpy").attr("asarray")(times, "float32"));
            // ensure answers a null array instead of throwing, so that is tested before ndim. A
            // single number has no dimension and is refused as well.
            if (!seconds || seconds.ndim() != 1) throw py::value_error("times: must be one number per frame");
            cache.times.assign(seconds.data(), seconds.data() + seconds.size());
            // Checked before the job starts, so 3 times for 4 frames raise ValueError without the
            // target file being touched.
            if (cache.times.size() != cache.frames.size())
                throw py::value_error("times: " + std::to_string(cache.times.size()) + " times for " +
                                      std::to_string(cache.frames.size()) + " frames");
            FileJob(path,
                    [&](std::string& error, std::string&) { return app::mdd::Write(path, cache, error); });
        },
        py::arg("file"), py::arg("frames"), py::arg("times"),
        "Writes (F, N, 3) frames and one time in seconds per frame as an MDD cache, whole or not at all.");
}

}  // namespace ept_python
