// The one host of the process: the module loaded, started and registered, as the command line does
// it, and the lock every call into the host takes, since the host is driven from one thread at a
// time while Python may call from several.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/problems/problem.h"
#include "app/services/module_file.h"
#include "host/host_api.h"

namespace ept_python {

// The host's lock. Take it only with the GIL released (Locked does both), as a progress callback
// takes the GIL back while the lock is held.
std::mutex& HostLock();

// Documents of scenes that Python let go of, freed by the next call that takes the lock: a scene
// may be collected anywhere, a progress callback (lock held) included. Needs neither lock nor GIL.
void FreeLater(EptDocument* document, uint64_t generation);
void FreePending();  // with the host locked

// Whether this thread holds the host's lock: then it is in a progress callback of its own job.
bool& HoldsHost();

// Throws Error when this thread is inside a job already (a progress callback that calls the host).
void RefuseReentry();

// Runs work with the GIL released and the host locked, and answers what it answers.
template <typename Work>
auto Locked(Work&& work) {
    RefuseReentry();
    pybind11::gil_scoped_release released;
    std::lock_guard<std::mutex> held(HostLock());
    struct Holding {
        Holding() { HoldsHost() = true; }
        ~Holding() { HoldsHost() = false; }
    } holding;
    FreePending();
    return work();
}

class Session {
public:
    // Loads and starts the module (the one beside this Python module for an empty path) and has it
    // register, as `ept` does. Throws Error when it cannot be loaded or refuses to start, or when a
    // host is live already (one host per process). What `ept` warns of (no resources, plug-ins it
    // could not register) goes into problems.
    static void Start(const std::string& modulePath, app::Problems& problems);

    // Ends the module as a host does before it quits and checks that everything it took came back;
    // frees every document. Answers a failure for each kind of thing it left behind. A host that is
    // not live answers none.
    static app::Problems End();

    static bool Live();
    // The live host's number, new with every Start, so that scenes of an ended host know they are
    // gone; 0 when no host is live. Safe to read without the lock.
    static uint64_t Generation();
    // Throws Error unless a host is live; `what` names the caller in the message.
    static void RequireLive(std::string_view what);
    static const std::string& ModulePath();
};

// What the module and the host said since a mark: the module's messages and the host's own
// diagnostics, which the command line shows on standard error. Take both with the host locked.
struct MessageMark {
    std::size_t messages = 0;
    std::size_t diagnostics = 0;
};
MessageMark MarkMessages();
std::string MessagesSince(const MessageMark& mark);

// The module file beside this Python module: <its folder>/ept_module.so.
std::string DefaultModulePath();

// A job's progress callback: called with each progress text the host shows ("" when it clears),
// with the GIL held; its first exception stops further calls and is raised once the job is done.
class Progress {
public:
    explicit Progress(pybind11::object callback) : callback_(std::move(callback)) {}
    // Installs the observer for the lifetime of the guard; call with the host locked.
    std::function<void(std::string_view)> Observer();
    // Raises the callback's exception, if it threw one. Needs the GIL.
    void RaiseIfFailed();

private:
    pybind11::object callback_;
    std::optional<pybind11::error_already_set> failure_;
};

// Shows the host's progress to a Progress for as long as it lives; make it with the host locked.
class FollowedProgress {
public:
    explicit FollowedProgress(Progress& progress);
    ~FollowedProgress();
    FollowedProgress(const FollowedProgress&) = delete;
    FollowedProgress& operator=(const FollowedProgress&) = delete;
};

}  // namespace ept_python
