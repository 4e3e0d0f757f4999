/*
 * Adds the import subcommand, which turns the samples of a cache file into numbered point files.
 * The run completes the request from the options given, checks it, and only then loads the module
 * and imports. The check and the import add to one problem list, which decides both whether the
 * closing lines are printed and the exit code.
 */
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/formats/cache_formats.h"
#include "app/jobs/import_job.h"
#include "app/words/import_words.h"

namespace app::cli {

// The request's fields are bound straight to options where a default needs no telling apart; the
// name and the frame rate go through fields of their own, as the job must know whether they were
// given.
Command AddImport(CLI::App& ept) {
    struct Options {
        std::string modulePath;
        jobs::ImportRequest request;
        std::string name;
        double frameRate = 0;
    };
    auto options = std::make_shared<Options>();
    // The help text takes the format names from the table of formats, here and for the suffixes
    // below, so a format added there as imported shows up in the help without a change to this
    // command.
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
    return {command, [options, name, fps, command] {
                // Left unset when --name is missing, which lets the job fall back on the cache's
                // file name.
                if (*name) options->request.name = options->name;
                if (*fps) {
                    int32_t rate = 0;
                    // The frame rate is parsed as a double so that 29.97 gets the message about
                    // whole rates. That usage error is already told on failure, hence the bare 2.
                    if (!WholeFrameRate(*command, options->frameRate, rate)) return 2;
                    options->request.frameRate = rate;
                }
                // Before the module loads: a request that cannot be done as given.
                Problems problems = TellingProblems(command);
                // Comes after the name and the rate are in the request, so the check sees it
                // complete.
                if (!jobs::CheckImportRequest(options->request, problems)) return ExitCode(problems);
                return WithModule(options->modulePath, [&](const ModuleFile&, bool) {
                    const jobs::Imported imported = jobs::Import(options->request, problems);
                    // The lines tell how to fill and play back the files, advice that holds only
                    // for a complete import; after a problem they are left out and the exit code
                    // is not 0.
                    if (problems.Whole())
                        std::cout << words::ImportedLines(imported, options->request, words::FrontEnd::Cli);
                    return ExitCode(problems);
                });
            }};
}

}  // namespace app::cli
