/*
 * Keeps the process's one host in static state that is never freed, and starts, numbers and ends
 * it. Work on the host goes through Locked, which refuses a nested call, takes the lock and frees
 * the queued documents first. Each start gives a new generation number, and a queued document
 * carries such a number, which tells whether it can still be freed. Message marks and the progress
 * observer carry what the host says during a job back to Python.
 */
#include "session.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/jobs/session.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/messages.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "errors.h"

namespace py = pybind11;

namespace ept_python {
namespace {

struct State {
    // Never destroyed at exit: the module is ended by Session::End (atexit in ept/__init__.py), not
    // by static destructors that run after parts of the host are gone.
    app::jobs::Session* session = nullptr;
    // Stays set after End, so ModulePath still answers the last host's file until the next Start
    // replaces it.
    std::string path;
    // The live host's number, 0 when none: read without the lock by a scene that is freed.
    std::atomic<uint64_t> generation = 0;
    // Not reset by End: the first host is 1 and the next one 2, so a document queued under 1 never
    // matches a later host.
    uint64_t started = 0;
};

State& Current() {
    static State* state = new State;
    return *state;
}

// As a fresh `ept` process starts: nothing from an earlier host, no terminal to ask, no echo of the
// lines that the binding hands to Python instead.
void FreshHost() {
    app::ResetHost();
    app::messages::SetEcho(false);
    app::choosers::SetAskTerminal(false);
}

}  // namespace

std::mutex& HostLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

namespace {

// Has a lock of its own because a scene may be collected in a progress callback, whose thread
// already holds the host's lock and would block on itself.
struct Pending {
    std::mutex lock;
    std::vector<std::pair<EptDocument*, uint64_t>> documents;
};

Pending& PendingDocuments() {
    static Pending* pending = new Pending;
    return *pending;
}

}  // namespace

// One flag per thread: another thread reads false and waits for the lock instead of being refused.
bool& HoldsHost() {
    thread_local bool holds = false;
    return holds;
}

void RefuseReentry() {
    if (HoldsHost()) throw Error("the host is busy with this job: a progress callback cannot call into it");
}

void FreeLater(EptDocument* document, uint64_t generation) {
    Pending& pending = PendingDocuments();
    std::lock_guard<std::mutex> held(pending.lock);
    pending.documents.emplace_back(document, generation);
}

void FreePending() {
    std::vector<std::pair<EptDocument*, uint64_t>> documents;
    {
        Pending& pending = PendingDocuments();
        std::lock_guard<std::mutex> held(pending.lock);
        // Swapping empties the queue at once, so the documents are freed without its lock and a
        // FreeLater meanwhile waits for the next call.
        documents.swap(pending.documents);
    }
    // Those of an ended host went with it.
    for (const auto& [document, generation] : documents)
        if (generation == Session::Generation()) app::scene::FreeDocument(document);
}

void Session::Start(const std::string& modulePath, app::Problems& problems) {
    State& state = Current();
    if (state.session)
        throw Error(state.path +
                    ": a host is running in this process already (one host per process): end it first, "
                    "with its close() or at the end of its with block");
    FreshHost();
    std::unique_ptr<app::jobs::Session> session =
        app::jobs::Session::Start(modulePath.empty() ? DefaultModulePath() : modulePath, problems);
    if (!session) {
        FreshHost();
        throw Error(problems.All(), {});
    }
    // Read before release(), which leaves the unique_ptr null.
    state.path = session->Module().Path();
    state.session = session.release();
    state.generation = ++state.started;
}

app::Problems Session::End() {
    app::Problems problems;
    State& state = Current();
    if (!state.session) return problems;
    for (EptDocument* document : app::scene::Documents()) app::scene::FreeDocument(document);
    state.session->End(problems);
    delete state.session;
    state.session = nullptr;
    // From here a document still queued no longer matches and is dropped, not freed a second time
    // after the loop above.
    state.generation = 0;
    FreshHost();
    return problems;
}

bool Session::Live() { return Current().session != nullptr; }

uint64_t Session::Generation() { return Current().generation; }

void Session::RequireLive(std::string_view what) {
    if (!Live()) throw Error(std::string(what) + ": the host has ended");
}

const std::string& Session::ModulePath() { return Current().path; }

MessageMark MarkMessages() { return {app::messages::Log().size(), app::messages::Diagnostics().size()}; }

// A mark of {3, 1} against logs of 5 and 2 gives messages 3 and 4, then diagnostic 1: messages
// come first, whatever the order they arrived in.
std::string MessagesSince(const MessageMark& mark) {
    std::string lines;
    const auto& messages = app::messages::Log();
    for (std::size_t i = mark.messages; i < messages.size(); ++i) lines += messages[i] + "\n";
    const auto& diagnostics = app::messages::Diagnostics();
    for (std::size_t i = mark.diagnostics; i < diagnostics.size(); ++i) lines += diagnostics[i] + "\n";
    return lines;
}

std::string DefaultModulePath() {
    // dladdr finds the library that holds this very function, so the folder does not depend on the
    // working directory.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DefaultModulePath), &info) == 0 || !info.dli_fname)
        return "ept_module.so";
    return (std::filesystem::path(info.dli_fname).parent_path() / "ept_module.so").string();
}

// The function keeps a pointer to this Progress, which must outlive the FollowedProgress that
// installs it.
std::function<void(std::string_view)> Progress::Observer() {
    if (callback_.is_none()) return {};
    return [this](std::string_view text) {
        if (failure_) return;
        py::gil_scoped_acquire held;
        try {
            callback_(py::str(text.data(), text.size()));
        } catch (py::error_already_set& failure) {
            // Kept here so that the exception does not unwind through the host's own frames;
            // RaiseIfFailed throws it later.
            failure_.emplace(std::move(failure));
        }
    };
}

FollowedProgress::FollowedProgress(Progress& progress) { app::messages::ObserveStatus(progress.Observer()); }

FollowedProgress::~FollowedProgress() { app::messages::ObserveStatus(nullptr); }

void Progress::RaiseIfFailed() {
    if (!failure_) return;
    py::error_already_set failure = std::move(*failure_);
    // Emptied before the throw, so a second call raises nothing.
    failure_.reset();
    throw failure;
}

}  // namespace ept_python
