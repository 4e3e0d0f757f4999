// ept.Host: the module loaded into this process, and the jobs of `ept` run through it.
#include <pybind11/stl.h>

#include <set>
#include <sstream>

#include "app/jobs/convert_job.h"
#include "app/jobs/export_job.h"
#include "app/jobs/import_job.h"
#include "app/jobs/session.h"
#include "app/scene/owned_document.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/services/binary_files.h"
#include "app/services/messages.h"
#include "app/services/registry.h"
#include "check.h"
#include "errors.h"
#include "run_job.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;

namespace ept_python {
namespace {

// Keeps the order of files and drops everything but the path, which is what Python gets.
std::vector<std::string> Paths(const std::vector<app::jobs::WrittenPointFile>& files) {
    std::vector<std::string> paths;
    for (const app::jobs::WrittenPointFile& file : files) paths.push_back(file.path);
    return paths;
}

// Holds no module itself, only the number of the session it started. Session is shared by the
// whole process, so each method that ends it or asks after it compares that number first.
class Host {
public:
    explicit Host(const std::optional<std::string>& modulePath) {
        app::Problems problems;
        // Start and the reading of its number share one lock; between two locks another thread
        // could end this session and start the next, and this object would then take that one for
        // its own.
        Locked([&] {
            Session::Start(modulePath.value_or(""), problems);
            generation_ = Session::Generation();
        });
        // Outside the lock, since raising and warning need the GIL. If this throws, the object was
        // never complete and its destructor does not run.
        RaiseOrWarn(problems, {});
    }

    // A host let go of ends its module, so that a new ept.Host() can start; what the module left
    // behind is then warned of, as nothing can catch an error here.
    ~Host() {
        // A quick way out for a host whose session has been followed by another: it has nothing to
        // end and need not wait for the lock. The test that counts is Ours(), made again under the
        // lock.
        if (Session::Generation() != generation_) return;
        try {
            const app::Problems left = Locked([&] { return Ours() ? Session::End() : app::Problems(); });
            // Failures are issued as warnings too, unlike in Close, which raises them.
            WarnOfAll(left);
        } catch (py::error_already_set& failure) {
            // Python can be set to turn warnings into exceptions. Such an exception goes to
            // sys.unraisablehook here, because one that left a destructor would end the process.
            failure.discard_as_unraisable(__func__);
        } catch (const std::exception&) {
            // A host busy in this thread's own job (its progress callback let go of it) ends later,
            // with the process.
        }
    }
    // A copy would carry the same number, and the first of the two to be destroyed would end the
    // session under the other.
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void Close() {
        // Asking and ending happen in one lock, so no other thread can change the session in
        // between. A host with number 3 closed while session 4 runs gets an empty list: nothing is
        // ended and nothing raised, which is also why a second close does nothing.
        const app::Problems left = Locked([&] { return Ours() ? Session::End() : app::Problems(); });
        RaiseOrWarn(left, {});
    }

    // True at the moment of asking only; another thread may end the session as soon as the lock is
    // given back.
    bool Live() const {
        return Locked([&] { return Ours(); });
    }

private:
    // Whether this host is the live one, and not one that ended before it started; with the lock.
    bool Ours() const { return Session::Live() && Session::Generation() == generation_; }

    // Set once, in the constructor, and not changed when the host is closed.
    uint64_t generation_ = 0;
};

}  // namespace

// The methods share one pattern: arguments are converted while the GIL is held, the host's work
// runs through Locked or RunJob, and Python objects are built from the result afterwards.
void BindHost(py::module_& module) {
    py::class_<Host>(
        module, "Host",
        "The module loaded into this process, started and registered as `ept` does it; one at a "
        "time. Leaving its with block (or close()) ends the module and raises ept.Error when the "
        "module left anything of the host's behind.")
        .def(py::init([](const py::object& modulePath) {
                 // Stays empty for None, which the constructor passes on to Session::Start as an
                 // empty path.
                 std::optional<std::string> path;
                 if (!modulePath.is_none()) path = PathOf(modulePath, "module");
                 // pybind11 takes ownership of the pointer, so the destructor, and with it the end
                 // of the module, runs when Python lets go of the object.
                 return new Host(path);
             }),
             py::arg("module") = py::none(),
             "module: the module file (default: ept_module.so beside this Python module).")
        .def(
            "__enter__", [](Host& self) -> Host& { return self; }, py::return_value_policy::reference)
        .def("__exit__", [](Host& self, const py::args&) { self.Close(); })
        .def("close", &Host::Close,
             "Ends the module; ept.Error when it left something behind. Again: nothing.")
        .def_property_readonly("live", &Host::Live)
        .def_property_readonly(
            "module",
            [](const Host&) {
                // The test for a live session and the use of it stand in the same lock; otherwise
                // the session could end between the two.
                return Locked([] {
                    Session::RequireLive("Host.module");
                    return Session::ModulePath();
                });
            },
            "the module file, its full path")
        .def_property_readonly(
            "plugins",
            [](const Host&) {
                // auto makes this a copy of its own, so the loop below can build Python objects
                // without holding the lock, whatever happens to the registry meanwhile.
                auto plugins = Locked([] {
                    Session::RequireLive("Host.plugins");
                    return app::registry::Plugins();
                });
                py::list list;
                for (const auto& plugin : plugins) {
                    py::dict entry;
                    entry["kind"] = app::scene::KindWord(plugin.kind);
                    entry["id"] = plugin.id;
                    entry["name"] = plugin.name;
                    list.append(std::move(entry));
                }
                return list;
            },
            "the registered plug-ins, as `ept plugins` lists them: [{'kind', 'id', 'name'}]")
        .def(
            "load",
            [](const Host&, const py::object& file) {
                const std::string path = PathOf(file, "file");
                std::string error;
                // Null means the file gave no scene, and error then holds the reason. It is thrown
                // after the lock, before a Scene could be made around a null document.
                EptDocument* document = Locked([&] {
                    Session::RequireLive("Host.load");
                    return app::LoadSceneInput(path, error);
                });
                if (!document) throw Error(error);
                // The keep_alive<0, 1> below ties the host's life to this scene's. Without it,
                // dropping the last reference to the host would run its destructor and end the
                // module while the scene is still in use.
                return std::make_shared<Scene>(document, path);
            },
            py::arg("file"), py::keep_alive<0, 1>(),
            "A scene from an OBJ file or a saved scene (.eptscene), as `ept` loads SCENE; it keeps its host "
            "alive.")
        .def(
            "new_scene",
            [](const Host&, int32_t fps) {
                // Refused before the lock, so no document is made for a rate of 0 or below.
                if (fps <= 0) throw py::value_error("fps: must be above 0");
                // The frame rate is set in the same lock that makes the document, so no Scene
                // exists without its rate.
                EptDocument* document = Locked([&] {
                    Session::RequireLive("Host.new_scene");
                    EptDocument* made = app::scene::CreateDocument();
                    app::scene::SetFrameRate(made, fps);
                    return made;
                });
                // Stands where a loaded scene has its path.
                return std::make_shared<Scene>(document, "(new scene)");
            },
            py::arg("fps") = 30, py::keep_alive<0, 1>(),
            "An empty scene, to add meshes to with Scene.add_mesh; it keeps its host alive.")
        .def(
            "convert",
            [](const Host&, const py::object& source, const py::object& target, const py::object& progress) {
                const std::string from = PathOf(source, "source"), to = PathOf(target, "target");
                // Paths runs only when RunJob comes back; if it raises for the job's problems, no
                // list is answered.
                return Paths(RunJob(progress, [&](app::Problems& problems) {
                    return app::jobs::Convert(from, to, problems).written;
                }));
            },
            py::arg("source"), py::arg("target"), py::arg("progress") = py::none(),
            "Every .obj file of source to a point file in target, as `ept convert`. Answers the point files "
            "written; ept.Error when not every OBJ file gave one.")
        .def(
            "export",
            [](const Host&, const py::object& sceneOrFile, const py::object& output, const py::object& object,
               bool all, const py::object& progress) {
                app::jobs::ExportRequest request;
                request.output = PathOf(output, "output");
                request.all = all;
                // None leaves objectName empty, which is how the job is told that no object was
                // named. A value that is not a string fails in the cast.
                if (!object.is_none()) request.objectName = py::cast<std::string>(object);
                // Only the two together are refused; all=True with object=None goes on.
                if (all && request.objectName) throw py::value_error("give an object or all=True, not both");
                // Made before the job, while its Python argument may still be looked at, and kept
                // in this scope because the job's lambda uses it by reference.
                const SceneOrFile scene(sceneOrFile);
                request.scene = scene.Name();
                return Paths(RunJob(progress, [&](app::Problems& problems) {
                    // On and Export get the same problems, so whatever either adds reaches RunJob
                    // in one list.
                    return scene.On(problems, [&](EptDocument* document) {
                        return app::jobs::Export(document, request, problems).written;
                    });
                }));
            },
            py::arg("scene"), py::arg("output"), py::arg("object") = py::none(), py::arg("all") = false,
            py::arg("progress") = py::none(),
            "The points of a mesh object of scene (a Scene or a file) to the point file output through the "
            "module's export command, as `ept export -o`: the first top-level mesh by default; all=True or a "
            "grouping object gives one file per mesh in the folder output. Answers the files written.")
        .def(
            "import_cache",
            [](const Host&, const py::object& cache, const py::object& folder, const py::object& name,
               const py::object& progress) {
                app::jobs::ImportRequest request;
                request.cache = PathOf(cache, "cache");
                request.folder = PathOf(folder, "folder");
                if (!name.is_none()) request.name = py::cast<std::string>(name);
                // Written goes back as it is, without Paths: here it already has the form that is
                // answered.
                return RunJob(progress, [&](app::Problems& problems) {
                    return app::jobs::Import(request, problems).written;
                });
            },
            py::arg("cache"), py::arg("folder"), py::arg("name") = py::none(),
            py::arg("progress") = py::none(),
            "Every sample of a PC2 or MDD cache to a point file of folder, NAME_0000.ept, ..., as `ept "
            "import`. Answers the point files written.")
        .def(
            "check",
            [](const Host&, const py::object& folder, const py::object& mesh) {
                CheckRequest request;
                request.folder = PathOf(folder, "folder");
                // Asked first, because what is neither a SceneObject nor None is taken for a path.
                // With None neither field is set and the folder is checked without a mesh.
                if (py::isinstance<SceneObject>(mesh)) {
                    const SceneObject& object = py::cast<const SceneObject&>(mesh);
                    // Read in a lock of its own, which is given back before RunJob starts the
                    // check.
                    request.meshPoints = Locked([&] { return app::scene::Points(object.Get()); });
                } else if (!mesh.is_none()) {
                    request.meshFile = PathOf(mesh, "mesh");
                }
                // None as progress, since check offers no callback. The dereference below relies
                // on RunJob raising whenever CheckFolder made no report.
                const std::optional<std::string> json = RunJob(
                    py::none(), [&](app::Problems& problems) { return CheckFolder(request, problems); });
                // Parsing the report's JSON text, instead of building a dictionary by hand, keeps
                // the keys and values those of the text.
                return py::module_::import("json").attr("loads")(*json);
            },
            py::arg("folder"), py::arg("mesh") = py::none(),
            "What folder will play like, as `ept check --json` reports it: the same dictionary. mesh: a "
            "scene "
            "file whose first mesh, or a SceneObject, the files are for. ept.Error when no report can be "
            "made.");
}

}  // namespace ept_python
