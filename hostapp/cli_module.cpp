/*
 * Holds the module's start and end for the commands. StartModule opens the file, starts the
 * module, loads its resources and registers its plug-ins, in that order; EndModule reverses this
 * and reports what stayed behind.
 */
#include <iostream>

#include "hostapp/cli.h"
#include "hostapp/leftovers.h"

namespace hostapp::cli {

void AddModuleOption(CLI::App& command, std::string& modulePath) {
    // The option keeps a reference to modulePath, so the string must outlive the parsing.
    command.add_option("--module", modulePath, "the module file to load (default: ept_module.so beside ept)");
}

std::unique_ptr<ModuleFile> StartModule(const std::string& modulePath, bool& registered) {
    std::string error;
    std::unique_ptr<ModuleFile> module =
        ModuleFile::Open(modulePath.empty() ? DefaultModulePath() : modulePath, error);
    if (!module) {
        std::cerr << "ept: " << error << "\n";
        return nullptr;
    }
    int32_t started = module->Start();
    if (started != 1) {
        std::cerr << "ept: module " << module->Path() << " refused to start (answer " << started << ")\n";
        return nullptr;
    }
    // Missing resources only cause a message; the module still goes on to register.
    if (module->LoadResources() != 1)
        std::cerr << "ept: module " << module->Path() << " found no resources beside it\n";
    registered = module->Register() == 1;
    if (!registered)
        std::cerr << "ept: module " << module->Path() << " could not register all its plug-ins\n";
    return module;
}

int EndModule(ModuleFile& module) {
    module.End();
    // Asked only after End, so that whatever the module releases while ending is not reported.
    const std::string report = ModuleLeftovers();
    if (report.empty()) return 0;
    std::cerr << "ept: module " << module.Path() << " left behind:\n" << report;
    return 1;
}

}  // namespace hostapp::cli
