/*
 * Adds the command that lists the registry's plug-ins while the module is loaded. The path is
 * shared with the returned closure, because parsing fills it after AddPlugins has returned.
 */
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/services/registry.h"
#include "app/words/made.h"

namespace app::cli {

Command AddPlugins(CLI::App& ept) {
    auto modulePath = std::make_shared<std::string>();
    CLI::App* command = ept.add_subcommand(
        "plugins", "Load the module, have it register its plug-ins, and list them: kind, plug-in id, name");
    AddModuleOption(*command, *modulePath);
    return {command, [modulePath] {
                return WithModule(*modulePath, [](const ModuleFile&, bool complete) {
                    std::cout << words::PluginLines(registry::Plugins());
                    // An incomplete module still has its list printed, but the run ends with 1.
                    return complete ? 0 : 1;
                });
            }};
}

}  // namespace app::cli
