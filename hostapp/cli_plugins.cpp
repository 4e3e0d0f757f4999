/*
 * Adds the plugins command, which starts the module, prints the plug-ins it registered and ends it
 * again. The path option lives in shared storage because parsing writes it after AddPlugins has
 * returned.
 */
#include <iostream>
#include <memory>

#include "hostapp/cli.h"
#include "hostapp/registry.h"

namespace hostapp::cli {

Command AddPlugins(CLI::App& ept) {
    auto modulePath = std::make_shared<std::string>();
    CLI::App* command = ept.add_subcommand(
        "plugins", "Load the module, have it register its plug-ins, and list them: kind, plug-in id, name");
    AddModuleOption(*command, *modulePath);
    return {command, [modulePath] {
                bool registered = false;
                std::unique_ptr<ModuleFile> module = StartModule(*modulePath, registered);
                if (!module) return 1;
                std::vector<registry::PluginInfo> plugins = registry::Plugins();
                for (const registry::PluginInfo& plugin : plugins)
                    std::cout << registry::KindWord(plugin.kind) << " " << plugin.id << " " << plugin.name
                              << "\n";
                if (plugins.empty()) std::cerr << "ept: the module registered no plug-ins\n";
                // Pushes the list out before EndModule may write its report to standard error.
                std::cout.flush();
                int ended = EndModule(*module);
                // EndModule has already run at this point, so a failed registration gives 1
                // without skipping the cleanup check.
                return registered ? ended : 1;
            }};
}

}  // namespace hostapp::cli
