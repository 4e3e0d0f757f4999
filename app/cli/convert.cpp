/*
 * Adds the convert subcommand, which turns a folder of OBJ files into point files by one of two
 * jobs: the first object of each file, or every mesh object into a folder of its own. The parse
 * fills a shared set of options, and the run then checks source and target before it loads the
 * module. Both jobs answer the same kind of result, so printing and exit code are common to them.
 * One problem list serves the check and the job, and the exit code is drawn from it.
 */
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/formats/cache_formats.h"
#include "app/jobs/convert_all_objects_job.h"
#include "app/jobs/convert_job.h"
#include "app/words/made.h"

namespace app::cli {

Command AddConvert(CLI::App& ept) {
    struct Options {
        std::string modulePath;
        std::string source;
        std::string target;
        bool allObjects = false;
        // The default is worked out when the command is registered, before the parse; --jobs then
        // overwrites it with a number from 1 to 1024, so 0 threads is refused as a usage error.
        std::size_t jobs = jobs::DefaultConvertJobs();
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "convert",
        "Turn every .obj file of SOURCE_DIR into a point file in TARGET_DIR through the module's converter "
        "dialog: the first object's points, under the file's name with the suffix .ept. With --all-objects, "
        "every mesh object of every file through the module's export command instead, into a folder of the "
        "object's name: TARGET_DIR/OBJECT/OBJECT_NUMBER.ept, NUMBER the digits after the last \"_\" of the "
        "OBJ file's name, so that ept fill --all-objects fills each object from its own folder");
    command->add_option("SOURCE_DIR", options->source, "the folder of OBJ files")->required();
    command->add_option("TARGET_DIR", options->target, "the folder for the point files (made when missing)")
        ->required();
    command->add_flag("--all-objects", options->allObjects,
                      "every mesh object of each file, each into TARGET_DIR/OBJECT/ (for frames holding "
                      "several objects; the files are to be named NAME_NUMBER.obj)");
    command
        ->add_option("--jobs", options->jobs,
                     "how many threads read OBJ files at once (default: one a core, and no more than the "
                     "machine has; 1 "
                     "reads each at its turn)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
    AddModuleOption(*command, options->modulePath);
    return {command, [options, command] {
                // Before the module loads: a request that cannot be done as given.
                Problems problems = TellingProblems(command);
                // A refused request returns here with the weight of its problem, 2 for a bad
                // request, and the module is never started.
                if (!jobs::CheckConvertRequest(options->source, options->target, problems))
                    return ExitCode(problems);
                return WithModule(options->modulePath, [&](const ModuleFile&, bool) {
                    // The two jobs take the same arguments and share the problem list already used
                    // by the check, so ExitCode below weighs everything told since the run began.
                    const jobs::Converted converted =
                        options->allObjects
                            ? jobs::ConvertAllObjects(options->source, options->target, problems,
                                                      options->jobs)
                            : jobs::Convert(options->source, options->target, problems, options->jobs);
                    // Printed once the job has returned, also when it had problems: the files
                    // listed in its result are named even if the run as a whole ends in 1.
                    for (const jobs::WrittenPointFile& file : converted.written)
                        std::cout << words::WrittenLine(file) << "\n";
                    // The closing line appears only for a whole conversion; after a partial one
                    // the reader sees the file lines and the problems, but no summary that could
                    // pass for success.
                    if (converted.whole) std::cout << words::ConvertedLine(converted) << "\n";
                    return ExitCode(problems);
                });
            }};
}

}  // namespace app::cli
