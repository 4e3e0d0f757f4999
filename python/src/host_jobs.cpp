// Host.view and Host.renumber: `ept view` and `ept renumber` from Python, through the same jobs, with
// their answers as values and their problems as ept.Error and ept.Warning.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/jobs/renumber_job.h"
#include "app/jobs/view_job.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "errors.h"
#include "run_job.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;

namespace ept_python {
namespace {

// Passes each entry of values as a keyword argument to types.SimpleNamespace, so that
// values["frames"] is read from Python as answer.frames.
py::object Namespace(py::kwargs values) {
    return py::module_::import("types").attr("SimpleNamespace")(**values);
}

// A method of ept.Host defined here, beside the class's own.
template <typename Function, typename... Extra>
void AddHostMethod(py::object& host, const char* name, Function&& function, const Extra&... extra) {
    // py::is_method makes Python pass the Host instance as first argument, which is why the
    // lambdas given to this start with a py::object they leave unnamed. py::sibling hands pybind11
    // whatever host already holds under name, so that a function it bound there gains an overload
    // instead of being replaced; None stands for no such attribute.
    host.attr(name) = py::cpp_function(std::forward<Function>(function), py::name(name), py::is_method(host),
                                       py::sibling(py::getattr(host, name, py::none())), extra...);
}

// Reads every Python argument into request before the job starts, because RunJob releases the GIL
// and the job must not touch Python objects. What can be refused from the arguments alone is
// refused here as ValueError, before any of the job's work.
py::object View(const py::object& sceneOrFile, const py::object& page, const py::object& cache,
                std::optional<double> first, std::optional<double> last, double step,
                std::optional<int32_t> fps, bool force, uint64_t maxSize, const py::object& progress) {
    app::jobs::ViewRequest request;
    request.maxSize = maxSize;
    const SceneOrFile scene(sceneOrFile);
    // A fill from cache would stay on a live scene: Scene.fill is the way to give it a track.
    if (scene.scene && !cache.is_none())
        throw py::value_error("cache: give a scene file, or fill the scene first (Scene.fill)");
    // None leaves page unset rather than empty; the check further down relies on that difference.
    if (!page.is_none()) request.page = PathOf(page, "page");
    if (!cache.is_none()) request.playback.cache = PathOf(cache, "cache");
    request.playback.scene = scene.Name();
    request.playback.first = first;
    request.playback.last = last;
    request.playback.step = step;
    request.playback.frameRate = fps;
    request.playback.force = force;
    // A scene file has a place of its own for the page to go beside, so only a live scene without
    // page is asked for its path. Document() also raises here when the scene was closed or its
    // host has ended.
    if (scene.scene && !request.page &&
        Locked([&] { return app::scene::DocumentPath(scene.scene->Document()).empty(); }))
        throw py::value_error(
            "page: give one for a scene that was never saved, which has no file to go beside");
    // scene.On supplies the document, so one lambda serves both a live scene and a file. RunJob
    // raises when the problems say the job was not done whole, so the lines below see finished
    // answers only.
    const app::jobs::Viewed viewed = RunJob(progress, [&](app::Problems& problems) {
        return scene.On(problems,
                        [&](EptDocument* document) { return app::jobs::View(document, request, problems); });
    });
    py::kwargs values;
    values["page"] = viewed.page.value_or("");
    values["frames"] = viewed.played.frames;
    values["points"] = viewed.points;
    values["rate"] = viewed.rate;
    values["bytes"] = viewed.bytes;
    return Namespace(values);
}

// The widths `ept renumber --width` takes.
constexpr int NarrowestWidth = 1, WidestWidth = 32;

// Answers pairs of strings, which pybind11/stl.h turns into a list of tuples; the job's own
// FolderRename never reaches Python.
std::vector<std::pair<std::string, std::string>> Renumber(const py::object& folder, int width,
                                                          const py::object& progress) {
    const std::string path = PathOf(folder, "folder");
    // Both ends are allowed: 1 and 32 pass, 0 and 33 raise. The check comes before RunJob, so a
    // bad width renames nothing.
    if (width < NarrowestWidth || width > WidestWidth)
        throw py::value_error("width: must be " + std::to_string(NarrowestWidth) + " to " +
                              std::to_string(WidestWidth) + ", not " + std::to_string(width));
    const app::jobs::Renumbered renumbered =
        RunJob(progress, [&](app::Problems& problems) { return app::jobs::Renumber(path, width, problems); });
    std::vector<std::pair<std::string, std::string>> renames;
    for (const app::FolderRename& rename : renumbered.renames) renames.emplace_back(rename.from, rename.to);
    return renames;
}

}  // namespace

// Has to run after BindHost, as the module's init does: module.attr("Host") raises AttributeError
// while the class is not there yet.
void BindHostJobs(py::module_& module) {
    py::object host = module.attr("Host");
    AddHostMethod(
        host, "view",
        [](const py::object&, const py::object& scene, const py::object& page, const py::object& cache,
           std::optional<double> first, std::optional<double> last, double step, std::optional<int32_t> fps,
           bool force, const py::object& progress, uint64_t maxSize) {
            // The lambda's parameters follow the order of the py::arg list, where progress comes
            // before max_size; View takes them the other way round. A new parameter has to be
            // placed in all three lists.
            return View(scene, page, cache, first, last, step, fps, force, maxSize, progress);
        },
        py::arg("scene"), py::arg("page") = py::none(), py::arg("cache") = py::none(),
        py::arg("first") = py::none(), py::arg("last") = py::none(), py::arg("step") = 1.0,
        py::arg("fps") = py::none(), py::arg("force") = false, py::arg("progress") = py::none(),
        py::arg("max_size") = app::jobs::DefaultMostPageBytes,
        "Plays scene (a Scene or a scene file) as `ept view` does and writes its HTML page, the same page "
        "byte for byte: page (default: beside the scene file, named after it, suffix html), the frames "
        "first, first + step, ... up to last (default: those the point-cache tracks cover), fps the rate "
        "to fill and play at; cache fills a track from a folder first (a scene file only), force fills it "
        "even when the folder would not play as it should; a page that would take more than max_size bytes "
        "is refused (ept.RequestError before anything is written, ept.Error once written past it). Answers "
        ".page, .frames, .points, .rate and "
        ".bytes. ept.Error when the page cannot be written (none is left half written) or a frame does "
        "not play what its keys promise.");
    AddHostMethod(
        host, "renumber",
        [](const py::object&, const py::object& folder, int width, const py::object& progress) {
            return Renumber(folder, width, progress);
        },
        py::arg("folder"), py::arg("width") = 4, py::arg("progress") = py::none(),
        "Renames the point files NAME<digits>.ept (and OBJ frames NAME<digits>.obj) of folder to "
        "NAME_<digits>.ept, the digits zero-padded to width, as `ept renumber` does, so that the track "
        "filler plays them in their numeric order: all of them or, when what the names come to would "
        "still not play in order, none (ept.Error with the lines of `ept renumber`). Answers the renames, "
        "[(old name, new name)], in order; [] when every number follows its \"_\" already.");
}

}  // namespace ept_python
