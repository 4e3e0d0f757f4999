// The module's session in a host process, as a host has it: the module file loaded, started, its
// resources loaded and its plug-ins registered; at the end, ended and checked for everything it
// took of the host's. `ept`, the Python module and through it the Blender add-on all start and end
// their module here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/problems/problem.h"
#include "app/services/module_file.h"

namespace app::jobs {

class Session {
public:
    // Loads the module file (the default one for an empty path), starts it, loads its resources and
    // has it register. Null after a failure in problems when it cannot be loaded or refuses to start.
    // A module that came up without its resources or without all its plug-ins is a warning there,
    // and the session is not Complete.
    static std::unique_ptr<Session> Start(const std::string& modulePath, Problems& problems);

    // Ends the module if End has not: what it left behind is then lost from sight.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const ModuleFile& Module() const { return *module_; }
    // Whether the module came up with its resources and every plug-in registered.
    bool Complete() const { return complete_; }

    // Ends the module as a host does before it quits: one failure in problems for each kind of thing
    // it left behind.
    void End(Problems& problems);

private:
    Session(std::unique_ptr<ModuleFile> module, bool complete)
        : module_(std::move(module)), complete_(complete) {}

    std::unique_ptr<ModuleFile> module_;
    bool complete_;
    bool ended_ = false;
};

// A place in the module's messages, to look at what it said from there on.
std::size_t MarkModuleMessages();

// The module tells of memory it could not get only by its line "NO MEMORY ...": the work it was doing
// since mark is not whole. A failure in problems, told (the module's line says it), when it did.
void CheckModuleMemory(std::size_t mark, Problems& problems);

}  // namespace app::jobs
