#include "app/cli/session.h"

#include <iostream>
#include <memory>

#include "app/files/scene_lock.h"
#include "app/files/shown_name.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/services/leak_report.h"
#include "app/services/messages.h"
#include "app/services/registry.h"

namespace app::cli {
namespace {

// Null after one line on standard error; `complete` as WithModule tells it.
std::unique_ptr<ModuleFile> StartModule(const std::string& modulePath, bool& complete) {
    complete = false;
    std::string error;
    std::unique_ptr<ModuleFile> module =
        ModuleFile::Open(modulePath.empty() ? DefaultModulePath() : modulePath, error);
    if (!module) {
        std::cerr << "ept: " << error << "\n";
        return nullptr;
    }
    const std::string& path = module->Path();
    if (const int32_t started = module->Start(); started != 1) {
        std::cerr << "ept: " << ShownName(path) << ": the module refused to start (answer " << started
                  << ")\n";
        return nullptr;
    }
    // Without its resources the module skips every plug-in, as their names are resource strings:
    // the missing resources are the one thing to tell.
    if (module->LoadResources() != 1) {
        std::cerr << "ept: " << ShownName(path) << ": the module found no resources beside it\n";
        module->Register();
        return module;
    }
    if (module->Register() != 1)
        std::cerr << "ept: " << ShownName(path) << ": the module could not register all its plug-ins\n";
    else if (registry::Plugins().empty())
        std::cerr << "ept: " << ShownName(path) << ": the module registered no plug-ins\n";
    else
        complete = true;
    return module;
}

// 0, or 1 after one line on standard error per kind of thing the module left behind, or when the
// module reported a lack of memory ("NO MEMORY ...") during the run.
int EndModule(ModuleFile& module) {
    module.End();
    const std::string report = ModuleLeftovers();
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::cerr << "ept: " << ShownName(module.Path()) << ": the module left behind "
                  << report.substr(start, end - start) << "\n";
        start = end + 1;
    }
    // The module tells of a lack of memory only by its message; the job it was doing is not whole.
    bool outOfMemory = false;
    for (const std::string& line : messages::Log())
        outOfMemory = outOfMemory || line.starts_with("NO MEMORY");
    return report.empty() && !outOfMemory ? 0 : 1;
}

}  // namespace

int WithModule(const std::string& modulePath,
               const std::function<int(const ModuleFile& module, bool complete)>& work, int notStarted) {
    bool complete = false;
    std::unique_ptr<ModuleFile> module = StartModule(modulePath, complete);
    if (!module) return notStarted;
    const int result = work(*module, complete);
    std::cout.flush();
    const int ended = EndModule(*module);
    return result != 0 ? result : ended;
}

int WithScene(const std::string& scene, const std::function<int(EptDocument* document)>& work,
              int notLoaded) {
    std::string error;
    EptDocument* document = LoadSceneInput(scene, error);
    if (!document) {
        std::cerr << "ept: " << error << "\n";
        return notLoaded;
    }
    const int result = work(document);
    scene::FreeDocument(document);
    return result;
}

int WithLockedScene(const std::string& scene, const std::string& lockedFile,
                    const std::function<int(EptDocument* document)>& work) {
    SceneLock lock;
    std::string error;
    if (!lock.Acquire(lockedFile, error)) {
        std::cerr << "ept: " << error << "\n";
        return 1;
    }
    return WithScene(scene, work);
}

}  // namespace app::cli
