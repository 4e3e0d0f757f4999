/*
 * Adds the export subcommand, which writes point files from the mesh objects of a scene. Its run
 * moves the optional answers into the request, starts the module, loads the scene inside it and
 * runs the export job on the loaded document. The nesting matters: the document is used only
 * within the scene's callback, and that only within the module's. Written files go to standard
 * output, problems to standard error, and the problems alone decide the exit code.
 */
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/export_job.h"
#include "app/words/made.h"

namespace app::cli {

Command AddExport(CLI::App& ept) {
    struct Options {
        std::string modulePath;
        jobs::ExportRequest request;
        std::string objectName;
        std::string output;
    };
    // Shared with the returned lambda, as the parse writes into these fields after this function
    // has returned.
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "export",
        "Write the points of a mesh object of SCENE to a point file through the module's export command; a "
        "grouping object, or --all, gives one point file per mesh object in a folder");
    command->add_option("SCENE", options->request.scene, "the scene: a saved scene or an OBJ file")
        ->required();
    CLI::Option* object = command->add_option(
        "--object", options->objectName,
        "the object to export, the first of that name (default: the first top-level mesh object)");
    CLI::Option* all =
        command->add_flag("--all", options->request.all, "export every top-level mesh object into a folder");
    // Naming one object and asking for all of them contradict each other, so CLI11 refuses the
    // pair during the parse and the job never sees both.
    object->excludes(all);
    CLI::Option* output = command->add_option(
        "-o,--output", options->output,
        "answers the chooser: the point file (its folder made when missing), or the folder for --all and "
        "grouping objects (made when missing); without it a terminal asks");
    AddModuleOption(*command, options->modulePath);
    return {command, [options, object, output] {
                // An option tests true only if it was given. The request's name and output are set
                // just then, so that the job can tell an option left out from one with a value; a
                // missing output is what makes a terminal ask.
                if (*object) options->request.objectName = options->objectName;
                if (*output) options->request.output = options->output;
                return WithModule(options->modulePath, [&](const ModuleFile&, bool) {
                    return WithScene(options->request.scene, [&](EptDocument* document) {
                        Problems problems = TellingProblems();
                        const jobs::Exported exported = jobs::Export(document, options->request, problems);
                        // The files in the result are listed even when problems were told, so a
                        // run that ends in 1 still says what it wrote.
                        for (const jobs::WrittenPointFile& file : exported.written)
                            std::cout << words::WrittenLine(file) << "\n";
                        return ExitCode(problems);
                    });
                });
            }};
}

}  // namespace app::cli
