// ept.Scene and ept.SceneObject: a document of the host and its objects, seen from Python. Both
// only point into the host: a scene is gone once closed or once its host has ended, and every call
// then raises ept.Error instead of touching freed memory.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "app/problems/problem.h"
#include "app/scene/scene_input.h"
#include "host/host_api.h"

namespace ept_python {

class Scene {
public:
    // Takes over a document of the scene; `name` (the file it came from) names it in messages.
    Scene(EptDocument* document, std::string name);
    // Has the document freed (by the next call into the host) once Python holds the scene no more.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The document, with the host locked; throws Error when the scene is closed or its host ended.
    EptDocument* Document() const;
    const std::string& Name() const { return name_; }
    // Frees the document; nothing for a closed scene or one of an ended host.
    void Close();

private:
    EptDocument* document_;
    std::string name_;
    uint64_t generation_;
};

// One object of a scene; keeps its scene alive.
struct SceneObject {
    std::shared_ptr<Scene> scene;
    EptObject* object;
    // The object, with the host locked; throws Error when its scene is gone.
    EptObject* Get() const;
};

// The path that an os.PathLike or str names; TypeError for anything else, ValueError for one that
// holds a NUL, as open() refuses it.
std::string PathOf(const pybind11::handle& value, const char* what);

// The scene argument of Host's jobs: a live Scene, or a scene file that each call loads for itself.
struct SceneOrFile {
    std::shared_ptr<Scene> scene;  // null for a file
    std::string file;

    // A Scene as it is, anything else as a path (PathOf's errors, as "scene").
    explicit SceneOrFile(const pybind11::handle& value);
    const std::string& Name() const { return scene ? scene->Name() : file; }
    // job(document) on the scene, or on the file loaded for it and freed after it; after the file's
    // problem when it cannot be loaded, the job's answer as a job that did nothing gives it.
    template <typename Job>
    auto On(app::Problems& problems, Job&& job) const -> std::invoke_result_t<Job, EptDocument*> {
        if (scene) return job(scene->Document());
        const app::scene::OwnedDocument document = app::LoadSceneInput(file, problems);
        if (!document) return {};
        return job(document.get());
    }
};

void BindScene(pybind11::module_& module);

}  // namespace ept_python
