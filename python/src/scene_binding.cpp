/*
 * Gives Python the host's scenes, their objects and the playing of their frames, and keeps a stale
 * handle from reaching a freed document. Every access goes through Scene::Document(), which raises
 * once the scene is closed or the session that made it is over; SceneObject::Get() asks it before
 * giving out its raw pointer. The bindings share one pattern: Python arguments become C++ values
 * first, the document is read or changed under the host lock, and Python objects are built from
 * copies afterwards. Longer work goes through RunJob, which also turns problems into exceptions
 * and warnings.
 */
#include "scene_binding.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/jobs/fill_job.h"
#include "app/jobs/scene_report_job.h"
#include "app/playback/key_files.h"
#include "app/playback/playback.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/words/sentence.h"
#include "arrays.h"
#include "errors.h"
#include "run_job.h"
#include "session.h"

namespace py = pybind11;
namespace scene = app::scene;

namespace ept_python {
namespace {

using scene::AllObjects;

// What an evaluation hands back: the animated objects' names and points, copied under the lock.
struct Evaluated {
    // Runs parallel to points: names[i] belongs to points[i], so both must be added to together.
    std::vector<std::string> names;
    std::vector<std::vector<EptPoint>> points;
};

// To be called with the host lock held. The evaluation leaves its result in the document's own
// objects, so the scene stays at that frame afterwards; the points are copied so that the answer
// no longer depends on the document.
Evaluated EvaluateAt(EptDocument* document, double frame) {
    app::animation::EvaluateDocument(document, frame);
    Evaluated evaluated;
    for (EptObject* object : AllObjects(document)) {
        // Objects without a point-cache track are left out of the answer, even if other animation
        // applies to them.
        if (app::jobs::PointCacheTracks(object) == 0) continue;
        evaluated.names.push_back(object->name);
        evaluated.points.push_back(scene::Points(object));
    }
    return evaluated;
}

// Keyed by name; of objects that share a name, the first.
py::dict FrameDict(const Evaluated& evaluated) {
    // Creates Python objects, so it needs the GIL and is called after the lock is given back.
    py::dict frame;
    for (std::size_t i = 0; i < evaluated.names.size(); ++i) {
        py::str name(evaluated.names[i]);
        // For the names "a", "b", "a" the third entry is skipped and "a" keeps the points of the
        // first, the same object that scene.object("a") finds.
        if (!frame.contains(name)) frame[name] = PointArray(evaluated.points[i]);
    }
    return frame;
}

// scene.play(): the frames first, first + step, ... up to last, evaluated one by one as asked for.
class Playback {
public:
    // The number of frames is fixed here; keys or tracks added to the scene later do not lengthen
    // the iteration.
    Playback(std::shared_ptr<Scene> scene, app::playback::Range range)
        : scene_(std::move(scene)), range_(range), count_(app::playback::FrameCount(range)) {}

    // The min keeps the unsigned subtraction from wrapping below zero. With 10 frames and 3 handed
    // out it gives 7.
    std::size_t Remaining() const { return count_ - std::min(next_, count_); }

    py::tuple Next() {
        // next_ is not moved here, so an iterator that has ended keeps raising StopIteration.
        if (next_ >= count_) throw py::stop_iteration();
        // next_ moves on before the evaluation, so after an exception the next call goes to the
        // following frame. The frame is worked out from its index, not added up from the one
        // before.
        const double frame = app::playback::FrameAt(range_, next_++);
        // The lock is taken for one frame at a time, so other threads can work on the host between
        // frames. Document() is asked anew each time, so closing the scene halfway makes the next
        // call raise instead of using a freed document.
        Evaluated evaluated = Locked([&] { return EvaluateAt(scene_->Document(), frame); });
        return py::make_tuple(frame, FrameDict(evaluated));
    }

private:
    std::shared_ptr<Scene> scene_;
    app::playback::Range range_;
    std::size_t count_;
    std::size_t next_ = 0;
};

// Turns a Python sequence of sequences into faces, refusing any corner that does not name one of
// the given points. It iterates Python objects, so it must run with the GIL held and outside the
// host lock.
std::vector<scene::Face> FacesOf(const py::handle& value, std::size_t points) {
    std::vector<scene::Face> faces;
    if (value.is_none()) return faces;
    for (const py::handle face : py::iter(value)) {
        scene::Face made;
        for (const py::handle corner : py::iter(face)) {
            const long long index = py::cast<long long>(corner);
            // The sign is tested first, because a negative index cast to unsigned would become a
            // huge number and be refused only by luck of its size. With 4 points, 0 to 3 pass; -1
            // and 4 raise.
            if (index < 0 || static_cast<unsigned long long>(index) >= points)
                throw py::value_error("faces: corner " + std::to_string(index) + " is not one of the " +
                                      std::to_string(points) + " points");
            made.corners.push_back(static_cast<int32_t>(index));
        }
        // Counted after the corners are read, so a face with both too few corners and a bad index
        // is reported for the index.
        if (made.corners.size() < 3) throw py::value_error("faces: a face needs three corners or more");
        faces.push_back(std::move(made));
    }
    return faces;
}

// A list of arrays and not one (N, 3) array, since faces may differ in their number of corners.
// Each array holds a copy, so writing to it does not change the scene.
py::list FaceList(const std::vector<scene::Face>& faces) {
    py::list list;
    for (const scene::Face& face : faces) {
        py::array_t<int32_t> corners(static_cast<py::ssize_t>(face.corners.size()));
        std::copy(face.corners.begin(), face.corners.end(), corners.mutable_data());
        list.append(std::move(corners));
    }
    return list;
}

py::array_t<float> TextureArray(const std::vector<app::TextureCoordinate>& coordinates) {
    // The block copy below treats the coordinates as a plain run of floats; a fourth member or
    // padding would shift every row, and stops the build here instead. Four coordinates make a (4,
    // 3) array of 48 bytes.
    static_assert(sizeof(app::TextureCoordinate) == 3 * sizeof(float));
    py::array_t<float> array({static_cast<py::ssize_t>(coordinates.size()), py::ssize_t{3}});
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!coordinates.empty())
        std::memcpy(array.mutable_data(), coordinates.data(),
                    coordinates.size() * sizeof(app::TextureCoordinate));
    return array;
}

// Adds an entry for every face, an empty array where it has no texture corners, so that entry i
// belongs to the same face as entry i of FaceList.
py::list TextureFaceList(const std::vector<scene::Face>& faces) {
    py::list list;
    for (const scene::Face& face : faces) {
        py::array_t<int32_t> corners(static_cast<py::ssize_t>(face.textureCorners.size()));
        std::copy(face.textureCorners.begin(), face.textureCorners.end(), corners.mutable_data());
        list.append(std::move(corners));
    }
    return list;
}

SceneObject ObjectNamed(const std::shared_ptr<Scene>& owner, const std::string& name) {
    // The return type is spelled out because the lambda returns both an EptObject* and nullptr,
    // from which none could be deduced.
    EptObject* found = Locked([&]() -> EptObject* {
        for (EptObject* object : AllObjects(owner->Document()))
            if (object->name == name) return object;
        return nullptr;
    });
    // Thrown after the lock is released. The error names the scene as well as the object, for
    // scripts that hold several scenes.
    if (!found) throw py::key_error(owner->Name() + ": no object named \"" + name + "\"");
    // The shared owner keeps the Scene alive as long as the object's handle, which Get() needs for
    // its check.
    return {owner, found};
}

}  // namespace

// Remembers which session the document belongs to, so it must be constructed while that session is
// the current one.
Scene::Scene(EptDocument* document, std::string name)
    : document_(document), name_(std::move(name)), generation_(Session::Generation()) {}

// Answers the document only while it can still be used; callers ask for it inside the lock each
// time instead of keeping the pointer from one call to the next.
EptDocument* Scene::Document() const {
    if (!document_) throw Error(name_ + ": the scene is closed");
    // Live() alone would not do: when a host has ended and another was started, a session is live
    // again but the document belongs to the earlier one. A scene of generation 1 is refused in
    // generation 2.
    if (!Session::Live() || Session::Generation() != generation_)
        throw Error(name_ + ": the scene's host has ended");
    return document_;
}

// The last reference may be dropped by Python at any moment, so the document is handed to
// FreeLater with its generation instead of being freed on the spot. After Close() the pointer is
// null and nothing is left to hand over.
Scene::~Scene() {
    if (document_) FreeLater(document_, generation_);
}

// To be called with the host lock held. The document is freed only in the session that made it;
// otherwise the pointer is merely forgotten. Setting it to null makes a second call do nothing, as
// when close() is called inside a with block.
void Scene::Close() {
    if (document_ && Session::Live() && Session::Generation() == generation_) scene::FreeDocument(document_);
    document_ = nullptr;
}

// Document() is called for its exceptions alone: once the scene is closed or its host has ended,
// object points to freed memory and must not be handed out.
EptObject* SceneObject::Get() const {
    scene->Document();
    return object;
}

// Sets either scene or file, and callers tell the two cases apart by whether scene is null.
// Anything that is not a Scene has to pass as a path, so a wrong type raises the TypeError of
// PathOf.
SceneOrFile::SceneOrFile(const py::handle& value) {
    if (py::isinstance<Scene>(value))
        scene = py::cast<std::shared_ptr<Scene>>(value);
    else
        file = PathOf(value, "scene");
}

// Takes what os.fspath takes, except bytes, and answers it as UTF-8 text. what is the argument's
// name, put before each message made here so that the script sees which argument was wrong.
std::string PathOf(const py::handle& value, const char* what) {
    PyObject* path = PyOS_FSPath(value.ptr());
    if (!path) {
        // The constructor takes over the Python error that PyOS_FSPath left set. Only a TypeError
        // is reworded; whatever else an object's own __fspath__ raised goes on to the script
        // unchanged.
        py::error_already_set failure;
        if (!failure.matches(PyExc_TypeError)) throw failure;
        throw py::type_error(std::string(what) + ": must be a path (str or os.PathLike), not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    }
    // PyOS_FSPath answers a new reference, so it is stolen; borrowing it would leak one reference
    // a call.
    const py::object owned = py::reinterpret_steal<py::object>(path);
    // os.fspath accepts bytes too, and this is where they are refused.
    if (!py::isinstance<py::str>(owned)) throw py::type_error(std::string(what) + ": must be a str path");
    std::string text = py::cast<std::string>(owned);
    // The system would take the path as ending at the NUL, and another file would be read or written.
    if (text.find('\0') != std::string::npos)
        throw py::value_error(std::string(what) + ": embedded null byte");
    return text;
}

// Has to run before BindPlayTo, which looks the Scene class up in the module to add to it.
void BindScene(py::module_& module) {
    py::class_<SceneObject>(module, "SceneObject",
                            "An object of a scene: its name, points, faces, texture coordinates and tracks.")
        .def_property_readonly(
            "name", [](const SceneObject& self) { return Locked([&] { return self.Get()->name; }); })
        .def_property_readonly(
            "type", [](const SceneObject& self) { return Locked([&] { return self.Get()->type; }); },
            "the host's object type: 5100 for a mesh")
        .def_property(
            "points",
            [](const SceneObject& self) {
                // The points are copied under the lock and made into an array after it, so no
                // Python object is created while the GIL is released.
                std::vector<EptPoint> points = Locked([&] { return scene::Points(self.Get()); });
                return PointArray(points);
            },
            [](const SceneObject& self, const py::object& value) {
                // The value is converted before the lock is taken, since reading it needs the GIL.
                // A value that cannot be converted leaves the object untouched.
                std::vector<EptPoint> points = PointsOf(value, "points");
                Locked([&] {
                    EptObject* object = self.Get();
                    // Faces hold indices into the points, so keeping the count keeps those indices
                    // valid: an object of 8 points takes 8 and nothing else. The check and the
                    // replacement share one lock, so the count cannot change in between.
                    if (points.size() != scene::Points(object).size())
                        throw py::value_error("points: " + std::to_string(points.size()) +
                                              " points for an object of " +
                                              std::to_string(scene::Points(object).size()));
                    scene::Points(object) = std::move(points);
                });
            },
            "a copy of the current points, (N, 3) float32; set with as many points")
        .def_property_readonly(
            "faces",
            [](const SceneObject& self) {
                std::vector<scene::Face> faces = Locked([&] { return scene::Faces(self.Get()); });
                return FaceList(faces);
            },
            "one int32 array of point indices per face")
        .def_property_readonly(
            "texture_coordinates",
            [](const SceneObject& self) {
                std::vector<app::TextureCoordinate> coordinates =
                    Locked([&] { return scene::TextureCoordinates(self.Get()); });
                return TextureArray(coordinates);
            },
            "a copy of the texture coordinates the faces use, (T, 3) float32: u, v and w (0 where the OBJ "
            "file gave none)")
        .def_property_readonly(
            "texture_faces",
            [](const SceneObject& self) {
                std::vector<scene::Face> faces = Locked([&] { return scene::Faces(self.Get()); });
                return TextureFaceList(faces);
            },
            "for each face, one int32 array of indices into texture_coordinates, a corner each (empty for a "
            "face without texture coordinates)")
        .def_property_readonly(
            "tracks",
            [](const SceneObject& self) {
                // Only the JSON text is made under the lock; Python's json module parses it
                // afterwards, with the GIL held. The answer is therefore a snapshot that later
                // changes to the tracks do not reach.
                const std::string tracks =
                    Locked([&] { return app::jobs::ObjectTracksJson(self.Get(), self.scene->Document()); });
                return py::module_::import("json").attr("loads")(tracks);
            },
            "the object's tracks as `ept scene --json` lists them: [{'plugin', 'name', 'sequences': "
            "[{'folder', 'found', 'start', 'end', 'keys': [{'time': {'frame', 'seconds'}, 'file', "
            "'found'}]}]}], the keys in the order they play")
        .def_property_readonly("point_cache_tracks",
                               [](const SceneObject& self) {
                                   return Locked([&] { return app::jobs::PointCacheTracks(self.Get()); });
                               })
        .def("__repr__", [](const SceneObject& self) {
            // Goes through Get() like the properties, so even printing an object raises once its
            // scene is closed.
            return Locked([&] {
                EptObject* object = self.Get();
                return "<ept.SceneObject \"" + object->name + "\", " +
                       std::to_string(scene::Points(object).size()) + " points>";
            });
        });

    // The shared_ptr holder lets a SceneObject or a Playback keep its Scene alive after the script
    // has dropped its own reference.
    py::class_<Scene, std::shared_ptr<Scene>>(module, "Scene",
                                              "A scene of the host: loaded with Host.load or made with "
                                              "Host.new_scene; gone when closed or when its host ends.")
        .def_property_readonly("name", &Scene::Name, "the file it was loaded from, as given")
        .def_property_readonly(
            "path",
            [](const Scene& self) { return Locked([&] { return scene::DocumentPath(self.Document()); }); },
            "the document's path (the file search starts beside it); empty for a scene never saved")
        .def_property(
            "fps",
            [](const Scene& self) { return Locked([&] { return scene::FrameRate(self.Document()); }); },
            [](const Scene& self, int32_t rate) {
                // Refuses 0 and negative rates before the lock is taken, so the scene keeps the
                // rate it had.
                if (rate <= 0) throw py::value_error("fps: must be above 0");
                Locked([&] { scene::SetFrameRate(self.Document(), rate); });
            },
            "frames a second")
        .def_property_readonly(
            "objects",
            [](const std::shared_ptr<Scene>& self) {
                // Only the pointers are gathered under the lock; wrapping them follows outside it.
                // They are not looked into here, and later use goes through Get().
                std::vector<EptObject*> objects = Locked([&] { return AllObjects(self->Document()); });
                py::list list;
                for (EptObject* object : objects) list.append(SceneObject{self, object});
                return list;
            },
            "every object, depth first (children after their parent)")
        .def("object", &ObjectNamed, py::arg("name"), "The first object of that name; KeyError when none.")
        .def(
            "add_mesh",
            [](const std::shared_ptr<Scene>& self, const std::string& name, const py::object& points,
               const py::object& faces) {
                std::vector<EptPoint> made = PointsOf(points, "points");
                // FacesOf needs the number of points, so the points are converted first, and it
                // must come before made is moved into the new object, which leaves its size
                // unspecified.
                std::vector<scene::Face> joined = FacesOf(faces, made.size());
                EptObject* object = Locked([&] {
                    EptObject* added =
                        scene::AddObject(self->Document(), nullptr, EPT_OBJECT_MESH, name, std::move(made));
                    // Set under the same lock that added the object, so no other thread finds the
                    // mesh without its faces.
                    scene::Faces(added) = std::move(joined);
                    return added;
                });
                return SceneObject{self, object};
            },
            py::arg("name"), py::arg("points"), py::arg("faces") = py::none(),
            "A new top-level mesh object of the points, (N, 3), and faces (sequences of point indices).")
        .def(
            "fill",
            [](const std::shared_ptr<Scene>& self, const py::object& object, const py::object& folder,
               std::optional<int32_t> fps, bool force, const py::object& callback) {
                app::jobs::FillRequest request;
                request.scene = self->Name();
                request.cacheFolder = PathOf(folder, "folder");
                request.force = force;
                request.frameRate = fps;
                EptObject* wanted = nullptr;
                // A SceneObject stands for itself, None leaves objectName unset so that the job
                // chooses, and anything else must convert to a string or the cast raises.
                if (py::isinstance<SceneObject>(object)) {
                    const SceneObject& given = py::cast<const SceneObject&>(object);
                    // Compares the Scene handles and not their names, so the same file loaded
                    // twice counts as two scenes.
                    if (given.scene != self) throw py::value_error("object: belongs to another scene");
                    wanted = given.object;
                    request.objectName = Locked([&] { return given.Get()->name; });
                } else if (!object.is_none()) {
                    request.objectName = py::cast<std::string>(object);
                }
                std::vector<std::string> warnings;
                const app::jobs::FilledTrack made = RunJob(callback, [&](app::Problems& problems) {
                    EptDocument* document = self->Document();
                    // The job finds its object by name, so a given object must be the first of
                    // that name. With two objects named "Box", giving the second would fill the
                    // first; the loop meets the other "Box" before wanted and raises instead. It
                    // runs inside the job, under the lock that the filling uses, so no rename can
                    // slip in between.
                    if (wanted) {
                        for (EptObject* other : AllObjects(document)) {
                            if (other == wanted) break;
                            if (other->name == *request.objectName)
                                throw py::value_error("object: an earlier object of the scene is named \"" +
                                                      other->name + "\" too; give the objects unique names");
                        }
                    }
                    std::optional<app::jobs::FilledTrack> filled =
                        app::jobs::FillTrack(document, request, problems);
                    // Only gives the lambda an answer to return; what went wrong is in problems,
                    // from which RunJob raises.
                    if (!filled) return app::jobs::FilledTrack();
                    // What a forced fill plays other than its keys promise, as `ept play` tells it.
                    app::Problems played;
                    // Checked into a list of its own, so that 'warnings' holds these findings and
                    // not those of the filling. The range runs over the filled frames in steps of
                    // 1.
                    app::playback::CheckKeyFiles(document, {filled->firstFrame, filled->lastFrame, 1},
                                                 self->Name(), app::Weight::Warning, played);
                    for (const app::Problem& problem : played.All()) {
                        // Each finding goes two ways: into problems, so that RunJob issues it as
                        // ept.Warning, and as a sentence into the answer.
                        problems.Add(problem);
                        warnings.push_back(app::words::Sentence(problem, app::words::FrontEnd::Python));
                    }
                    return *filled;
                });
                // Built after RunJob, with the GIL held again. made.object is the object actually
                // filled, which tells a script that passed None which mesh was chosen.
                py::dict filled;
                filled["object"] = SceneObject{self, made.object};
                filled["keys"] = made.keys;
                filled["first_frame"] = made.firstFrame;
                filled["last_frame"] = made.lastFrame;
                filled["folder"] = made.folder;
                filled["point_cache_tracks"] = made.pointCacheTracks;
                filled["warnings"] = py::cast(warnings);
                return filled;
            },
            py::arg("object"), py::arg("folder"), py::arg("fps") = py::none(), py::arg("force") = false,
            py::arg("progress") = py::none(),
            "Gives the object (a SceneObject, a name, or None for the first mesh) a point-cache track made "
            "by the module's track filler from the point files of folder, as `ept fill` does. fps sets the "
            "scene's frame rate first, so that the keys land at it. A folder that will not play as it "
            "should (files out of order, of another point count, cut short) raises ept.Error with the "
            "problems of `ept fill` and leaves the scene as it was, unless force=True: then what will not "
            "play as its keys promise is warned of, as `ept play` tells it, and listed in 'warnings'. "
            "Answers what the track holds.")
        .def(
            "evaluate",
            [](const std::shared_ptr<Scene>& self, double frame) {
                app::playback::Request request;
                request.scene = self->Name();
                // A single frame is a range whose ends coincide: 12.5 is checked as 12.5 to 12.5.
                request.first = request.last = frame;
                Evaluated evaluated = RunJob(py::none(), [&](app::Problems& problems) {
                    EptDocument* document = self->Document();
                    // The request is checked before the document is evaluated, so a refused frame
                    // leaves the scene's points as they were.
                    if (!app::playback::CheckRequest(request, problems)) return Evaluated();
                    app::playback::CheckEnds(document, {frame, frame, 1}, self->Name(), problems);
                    return EvaluateAt(document, frame);
                });
                return FrameDict(evaluated);
            },
            py::arg("frame"),
            "The points of every animated object at the frame (any number: 12.5 is half way), through the "
            "module's tracks: {name: (N, 3) float32}, as `ept play` evaluates them; a frame before the "
            "first key or past the last is warned of, as `ept play` warns of it.")
        .def(
            "play",
            [](const std::shared_ptr<Scene>& self, std::optional<double> first, std::optional<double> last,
               double step) {
                app::playback::Request request;
                request.scene = self->Name();
                request.first = first;
                request.last = last;
                request.step = step;
                // The checks and their warnings come now, when play() is called, not when the
                // first frame is asked for; the frames themselves are evaluated later, by
                // Playback::Next().
                const app::playback::Range range = RunJob(py::none(), [&](app::Problems& problems) {
                    EptDocument* document = self->Document();
                    const std::optional<app::playback::Range> prepared =
                        app::playback::Prepare(document, request, problems);
                    if (!prepared) return app::playback::Range();
                    // Without first the range begins where the tracks do, so the ends are compared
                    // with the keys only when the script chose the start.
                    if (first) app::playback::CheckEnds(document, *prepared, self->Name(), problems);
                    app::playback::CheckKeyFiles(document, *prepared, self->Name(), app::Weight::Warning,
                                                 problems);
                    return *prepared;
                });
                // The Playback shares ownership of the Scene, so scene.play() can be iterated even
                // if the script keeps no other reference to the scene.
                return Playback(self, range);
            },
            py::arg("first") = py::none(), py::arg("last") = py::none(), py::arg("step") = 1.0,
            "An iterator of (frame, {name: points}) for the frames first, first + step, ... up to last "
            "(default: the frames the point-cache tracks cover), as `ept play` plays them: refused as it "
            "refuses them (ept.RequestError), and what it warns of (frames past the keys, key files that "
            "will not play as their keys promise) as ept.Warning.")
        .def(
            "save",
            [](const Scene& self, const py::object& file) {
                const std::string path = PathOf(file, "file");
                std::string error;
                // SaveScene puts its message in error when it fails; the exception is thrown once
                // the lock has been released.
                if (!Locked([&] { return app::SaveScene(self.Document(), path, error); })) throw Error(error);
            },
            py::arg("file"), "Writes the scene as a saved scene (.eptscene), whole or not at all.")
        .def(
            "close", [](Scene& self) { Locked([&] { self.Close(); }); }, "Frees the scene in the host.")
        .def("__enter__", [](const std::shared_ptr<Scene>& self) { return self; })
        .def("__exit__", [](Scene& self, const py::args&) { Locked([&] { self.Close(); }); });

    // The object is its own iterator, so it can be gone through once: a second loop over it yields
    // nothing. len() counts the frames still to come and so falls with each one taken.
    py::class_<Playback>(module, "Playback", "The frames of Scene.play, one by one.")
        .def("__iter__", [](Playback& self) -> Playback& { return self; })
        .def("__next__", &Playback::Next)
        .def("__len__", &Playback::Remaining);
}

}  // namespace ept_python
