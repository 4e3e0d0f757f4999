/*
 * Wraps a command's work in what it needs and gives it back in reverse order. WithModule is the
 * outer layer, WithScene the inner one, and WithLockedScene puts a file lock around WithScene. The
 * work's exit code travels outwards through them, and a layer that cannot be set up returns its
 * own code without calling the work.
 */
#include "app/cli/session.h"

#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/files/scene_lock.h"
#include "app/jobs/session.h"
#include "app/scene/owned_document.h"
#include "app/scene/scene_input.h"

namespace app::cli {

int WithModule(const std::string& modulePath,
               const std::function<int(const ModuleFile& module, bool complete)>& work, int notStarted) {
    // Kept apart from ending, so that trouble at the start reaches the work as Complete() and does
    // not enter the exit code below.
    Problems starting = TellingProblems();
    const std::unique_ptr<jobs::Session> session = jobs::Session::Start(modulePath, starting);
    if (!session) return notStarted;
    const int result = work(session->Module(), session->Complete());
    std::cout.flush();
    Problems ending = TellingProblems();
    session->End(ending);
    // What the module did in the whole run is not whole when it ran out of memory on the way.
    jobs::CheckModuleMemory(0, ending);
    // The work's own code wins: a 2 stays 2 even when the module also ends badly.
    return result != 0 ? result : ExitCode(ending);
}

int WithScene(const std::string& scene, const std::function<int(EptDocument* document)>& work,
              int notLoaded) {
    Problems told = TellingProblems();
    // Owns the document, which is freed on return, after the work's result is known.
    const app::scene::OwnedDocument document = LoadSceneInput(scene, told);
    return document ? work(document.get()) : notLoaded;
}

int WithLockedScene(const std::string& scene, const std::string& lockedFile,
                    const std::function<int(EptDocument* document)>& work) {
    // Declared before the load, so it is released last, when WithScene has already freed the
    // document.
    SceneLock lock;
    std::string error;
    if (!lock.Acquire(lockedFile, error)) {
        TellingProblems().Add(Problem(ProblemKind::SceneLocked, Weight::Failure, lockedFile).Because(error));
        return 1;
    }
    return WithScene(scene, work);
}

}  // namespace app::cli
