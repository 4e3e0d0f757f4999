// ept.Scene and ept.SceneObject: a document of the host and its objects, seen from Python. Both
// only point into the host: a scene is gone once closed or once its host has ended, and every call
// then raises ept.Error instead of touching freed memory.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>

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

void BindScene(pybind11::module_& module);

}  // namespace ept_python
