#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/scene/scene.h"
#include "app/services/registry.h"

namespace app::cli {

Command AddPlugins(CLI::App& ept) {
    auto modulePath = std::make_shared<std::string>();
    CLI::App* command = ept.add_subcommand(
        "plugins", "Load the module, have it register its plug-ins, and list them: kind, plug-in id, name");
    AddModuleOption(*command, *modulePath);
    return {command, [modulePath] {
                bool complete = false;
                std::unique_ptr<ModuleFile> module = StartModule(*modulePath, complete);
                if (!module) return 1;
                for (const registry::PluginInfo& plugin : registry::Plugins())
                    std::cout << scene::KindWord(plugin.kind) << " " << plugin.id << " " << plugin.name
                              << "\n";
                std::cout.flush();
                const int ended = EndModule(*module);
                return complete ? ended : 1;
            }};
}

}  // namespace app::cli
