#include <filesystem>
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/formats/cache_formats.h"
#include "app/jobs/import_job.h"

namespace app::cli {

Command AddImport(CLI::App& ept) {
    struct Options {
        std::string modulePath;
        jobs::ImportRequest request;
        std::string name;
        double frameRate = 0;
    };
    auto options = std::make_shared<Options>();
    const std::string caches = ListedFormats(&CacheFormat::title, IsImported);
    CLI::App* command = ept.add_subcommand(
        "import",
        "Turn every sample of a " + caches +
            " cache into a point file of OUT_DIR through the module's export "
            "command, numbered NAME_0000.ept, NAME_0001.ept, ... so that the track filler plays them in the "
            "order of the samples, one frame apart from frame 0; says the --fps to fill them with and the "
            "--start-frame to play them back with when the cache's timing needs one");
    command
        ->add_option("CACHE", options->request.cache,
                     "the cache: a " + ListedFormats(&CacheFormat::suffix, IsImported, ".") + " file")
        ->required();
    command
        ->add_option("OUT_DIR", options->request.folder, "the folder for the point files (made when missing)")
        ->required();
    CLI::Option* name = command->add_option(
        "--name", options->name,
        "the mesh object's name, which the point files take (\"/\", \":\" and \"\\\" become \"_\"); "
        "default: the cache's file name without its suffix");
    CLI::Option* fps = command->add_option(
        "--fps", options->frameRate,
        "the frame rate the point files will be filled at (default 30, or an MDD's own): an MDD's "
        "times are checked against it, a PC2's sample rate read at it");
    command->add_flag("--drop-first", options->request.dropFirst,
                      "leave the first sample out, for caches written with a rest frame first");
    AddModuleOption(*command, options->modulePath);
    return {command, [options, name, fps, command, caches] {
                const std::string& cache = options->request.cache;
                std::error_code error;
                if (std::filesystem::is_directory(cache, error) &&
                    std::filesystem::is_regular_file(options->request.folder, error))
                    return UsageError(*command, cache + " is a folder and " + options->request.folder +
                                                    " a file: CACHE comes first, then OUT_DIR");
                if (std::filesystem::path(cache).extension() == ".obj")
                    return UsageError(
                        *command, cache + " is an OBJ file, not a " + caches +
                                      " cache: ept convert turns a folder of OBJ frames into point files");
                if (*name) options->request.name = options->name;
                if (*fps) {
                    int32_t rate = 0;
                    if (!PositiveFrameRate(*command, options->frameRate, rate)) return 2;
                    options->request.frameRate = rate;
                }
                return WithModule(options->modulePath, [&](const ModuleFile&, bool) {
                    return ExitCode(jobs::Import(options->request, std::cout, std::cerr));
                });
            }};
}

}  // namespace app::cli
