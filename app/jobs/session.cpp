/*
 * Brings the module up step by step and takes it down once, turning what goes wrong into problems.
 * A Session owns the module file, and `ended_` keeps `End` and the destructor from both ending it.
 * The two log functions work without a Session: one gives a place in the message log, the other
 * searches from there.
 */
#include "app/jobs/session.h"

#include "app/services/leak_report.h"
#include "app/services/messages.h"
#include "app/services/registry.h"

namespace app::jobs {

std::unique_ptr<Session> Session::Start(const std::string& modulePath, Problems& problems) {
    std::string error;
    std::unique_ptr<ModuleFile> module =
        ModuleFile::Open(modulePath.empty() ? DefaultModulePath() : modulePath, error);
    if (!module) {
        problems.Add(Problem(ProblemKind::ModuleNotLoaded, Weight::Failure, modulePath).Because(error));
        return nullptr;
    }
    const std::string path = module->Path();
    if (const int32_t started = module->Start(); started != 1) {
        problems.Add(
            Problem(ProblemKind::ModuleRefusedStart, Weight::Failure, path).With(Figure::Answer, started));
        return nullptr;
    }
    // Without its resources the module skips every plug-in, as their names are resource strings:
    // the missing resources are the one thing to tell.
    std::optional<ProblemKind> lacking;
    // Registration still runs without resources, but its answer is dropped, so one warning at most
    // comes out of these steps.
    if (module->LoadResources() != 1) {
        lacking = ProblemKind::ModuleWithoutResources;
        module->Register();
    } else if (module->Register() != 1) {
        lacking = ProblemKind::PluginsNotRegistered;
    } else if (registry::Plugins().empty()) {
        lacking = ProblemKind::NoPlugins;
    }
    if (lacking) problems.Add({*lacking, Weight::Warning, path});
    return std::unique_ptr<Session>(new Session(std::move(module), !lacking));
}

Session::~Session() {
    if (!ended_) module_->End();
}

void Session::End(Problems& problems) {
    if (ended_) return;
    // Set before the module ends, so that neither a second call nor the destructor ends it again.
    ended_ = true;
    module_->End();
    const std::string report = ModuleLeftovers();
    // One failure a line: "a\nb" gives "a" and "b". An empty report gives none, and a closing
    // newline adds no empty one.
    for (std::size_t start = 0; start < report.size();) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        problems.Add(Problem(ProblemKind::ModuleLeftBehind, Weight::Failure, module_->Path())
                         .Because(report.substr(start, end - start)));
        start = end + 1;
    }
}

std::size_t MarkModuleMessages() { return messages::Log().size(); }

void CheckModuleMemory(std::size_t mark, Problems& problems) {
    const std::vector<std::string>& said = messages::Log();
    // The mark is an index into the log. The first matching line ends the search, so many such
    // lines still make one failure.
    for (std::size_t i = mark; i < said.size(); ++i) {
        if (!said[i].starts_with("NO MEMORY")) continue;
        Problem problem = Problem(ProblemKind::ModuleOutOfMemory, Weight::Failure).Because(said[i]);
        problem.told = true;
        problems.Add(std::move(problem));
        return;
    }
}

}  // namespace app::jobs
