/*
 * Adds the command that starts the module and lists the plug-ins it registered. The list is
 * printed even when the module came up incomplete, but the exit code is then 1.
 */
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/plugins_job.h"

namespace app::cli {

Command AddPlugins(CLI::App& ept) {
    auto modulePath = std::make_shared<std::string>();
    CLI::App* command = ept.add_subcommand(
        "plugins", "Load the module, have it register its plug-ins, and list them: kind, plug-in id, name");
    AddModuleOption(*command, *modulePath);
    return {command, [modulePath] {
                return WithModule(*modulePath, [](const ModuleFile&, bool complete) {
                    const int listed = ExitCode(jobs::ListPlugins(std::cout));
                    return complete ? listed : 1;
                });
            }};
}

}  // namespace app::cli
