// ept demo: the whole way on an animation of the host's own.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/demo_job.h"

namespace app::cli {

// DIR is not required: left out, the folder stays an empty string and is passed to the job as
// such, which is how the job learns that it has to find a folder itself.
Command AddDemo(CLI::App& ept) {
    struct Options {
        std::string folder;
        std::string modulePath;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "demo",
        "Show the whole way on an animation of the host's own: write a waving flag as OBJ frames, convert "
        "them "
        "to point files, fill a track, play it back to OBJ frames at half steps, and write a view page");
    command->add_option(
        "DIR", options->folder,
        "the folder for everything it makes (default: a fresh one under the temporary folder)");
    AddModuleOption(*command, options->modulePath);
    return {command, [options] {
                return WithModule(options->modulePath, [&](const ModuleFile&, bool registered) {
                    // The demo fills a track, which needs the module's node types, so without them
                    // it is not begun and the run exits 1.
                    return registered ? ExitCode(jobs::Demo(options->folder, std::cout, std::cerr)) : 1;
                });
            }};
}

}  // namespace app::cli
