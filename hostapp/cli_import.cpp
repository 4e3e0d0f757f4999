/*
 * Adds the import command to ept and runs it. Parsing fills a shared set of options; the run then
 * starts the module, lets jobs::Import do the conversion, and ends the module before choosing the
 * exit code.
 */
#include <iostream>
#include <memory>

#include "hostapp/cli.h"
#include "hostapp/import_job.h"

namespace hostapp::cli {

Command AddImport(CLI::App& ept) {
    struct Options {
        std::string modulePath;
        jobs::ImportRequest request;
        std::string name;
    };
    // The parser keeps references to these fields and fills them after this function has returned.
    // The run's lambda shares ownership, which keeps them alive until then.
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "import",
        "Turn every sample of a PC2 or MDD cache into a point file of OUT_DIR through the module's export "
        "command, numbered NAME_0000.ept, NAME_0001.ept, ... so that the track filler plays them in the "
        "order of the samples, one frame apart from frame 0");
    command->add_option("CACHE", options->request.cache, "the cache: a .pc2 or .mdd file")->required();
    command
        ->add_option("OUT_DIR", options->request.folder, "the folder for the point files (made when missing)")
        ->required();
    CLI::Option* name = command->add_option(
        "--name", options->name,
        "the mesh object's name, which the point files take (\"/\", \":\" and \"\\\" become \"_\"); "
        "default: the cache's file name without its suffix");
    AddModuleOption(*command, options->modulePath);
    return {command, [options, name] {
                // True only when --name was given; otherwise the request's name is left as it was.
                if (*name) options->request.name = options->name;
                bool registered = false;
                std::unique_ptr<ModuleFile> module = StartModule(options->modulePath, registered);
                if (!module) return 1;
                const int result = jobs::Import(options->request, std::cout, std::cerr);
                std::cout.flush();
                // Runs after a failed import too, so the module is still ended and checked.
                const int ended = EndModule(*module);
                // The import's own failure code takes precedence over the code for leftovers.
                return result != 0 ? result : ended;
            }};
}

}  // namespace hostapp::cli
