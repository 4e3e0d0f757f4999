// Scene.play_to and ept.FORMATS: a scene played into files of one of the exchange formats, as
// `ept play --out` writes them, and the table of those formats.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/jobs/play_job.h"
#include "errors.h"
#include "run_job.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;

namespace ept_python {
namespace {

// The switch has no default, so a compiler that warns of unhandled enumerators can point at a new
// TimeKept value without a word here. The literals live as long as the program, so the pointer
// stays valid for the caller.
const char* TimeWord(app::TimeKept time) {
    switch (time) {
        case app::TimeKept::FileNumbers: return "file numbers";
        case app::TimeKept::StartAndRate: return "start and rate";
        case app::TimeKept::Seconds: return "seconds";
    }
    // Reached only by a value outside the cases above; its row would then show an empty "time".
    return "";
}

const char* LayoutWord(app::FileLayout layout) {
    switch (layout) {
        case app::FileLayout::PerObjectAndFrame: return "object and frame";
        case app::FileLayout::PerObject: return "object";
        case app::FileLayout::PerScene: return "scene";
        case app::FileLayout::PerSceneAndFrame: return "scene and frame";
    }
    return "";
}

// Builds one dict for each format, in the order CacheFormats() gives them. The keys are what
// scripts read from ept.FORMATS, so renaming one breaks them.
py::tuple FormatRows() {
    py::list rows;
    for (const app::CacheFormat& format : app::CacheFormats()) {
        py::dict row;
        row["name"] = std::string(format.name);
        row["suffix"] = std::string(format.suffix);
        row["title"] = std::string(format.title);
        row["time"] = TimeWord(format.time);
        row["file_per"] = LayoutWord(format.layout);
        row["imported"] = app::IsImported(format);
        row["compresses"] = format.compresses;
        rows.append(row);
    }
    // The tuple fixes which rows there are and their order; the dicts inside are the same objects
    // the list held and can still be changed by a script.
    return py::tuple(rows);
}

}  // namespace

// Needs BindScene to have run, since it adds a method to the Scene class already in the module.
// The table is built once, at import.
void BindPlayTo(py::module_& module) {
    module.attr("FORMATS") = FormatRows();
    // Looks at the existing Python type as a py::class_ without registering it again. The cast
    // checks nothing, so the template arguments must stay the same as in BindScene, holder
    // included.
    auto sceneClass = py::reinterpret_borrow<py::class_<Scene, std::shared_ptr<Scene>>>(module.attr("Scene"));
    sceneClass.def(
        "play_to",
        [](const std::shared_ptr<Scene>& self, const py::object& folder, const std::string& formatName,
           std::optional<double> first, std::optional<double> last, double step,
           std::optional<double> startFrame, std::optional<int32_t> fps, bool compress, bool perObject,
           const py::object& callback) {
            // The name is looked up first, so an unknown format raises ValueError, with the known
            // names listed, before the folder is looked at or the job starts.
            const app::CacheFormat* format = app::CacheFormatNamed(formatName);
            if (!format)
                throw py::value_error("format: " + formatName + " is none of " +
                                      app::ListedFormats(&app::CacheFormat::name));
            app::jobs::PlayRequest request;
            request.playback.scene = self->Name();
            request.playback.first = first;
            request.playback.last = last;
            request.playback.step = step;
            request.playback.frameRate = fps;
            request.outFolder = PathOf(folder, "folder");
            request.format = format;
            request.startFrame = startFrame;
            request.compress = compress;
            request.perObject = perObject;
            std::vector<std::string> written;
            // The request only points at written, which must therefore outlive the job; it is
            // declared outside the lambda so that the names are still there once RunJob is back.
            request.written = &written;

            // RunJob keeps the job's answer in a variable, so the lambda has to return something;
            // the true is not read, as the files come back through request.written.
            RunJob(callback, [&](app::Problems& problems) {
                app::jobs::Play(self->Document(), request, problems);
                return true;
            });
            // Reached only when RunJob did not raise, so a list that is answered belongs to a job
            // done whole.
            return written;
        },
        py::arg("folder"), py::arg("format") = std::string(app::DefaultCacheFormat().name),
        py::arg("first") = py::none(), py::arg("last") = py::none(), py::arg("step") = 1.0,
        py::arg("start_frame") = py::none(), py::arg("fps") = py::none(), py::arg("compress") = false,
        py::arg("per_object") = false, py::arg("progress") = py::none(),
        "Plays the scene into folder (made when missing) as `ept play --out folder --format FORMAT` "
        "writes it, the same files byte for byte: the frames first, first + step, ... up to last "
        "(default: the frames the point-cache tracks cover); start_frame numbers the first frame written "
        "(see ept.FORMATS for the formats); fps sets the scene's frame rate first; compress=True stores a "
        "format's streams compressed where its row says it can; per_object=True writes OBJ frames one "
        "file per object even for a scene whose objects came in one file a frame. Answers the files "
        "written. ept.Error when a file cannot be written (none is left half written) or a frame does not "
        "play what its keys promise.");
}

}  // namespace ept_python
