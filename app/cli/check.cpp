// ept check: what a folder of point files will play like, before anyone plays it.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/check_job.h"
#include "app/words/check_report.h"

namespace app::cli {
namespace {

// 1 says the folder changes what plays, so every failure to make the report at all exits 2, which
// a script cannot take for a finding.
constexpr int ExitNoReport = 2;

}  // namespace

// Registers the options on a shared Options, because CLI11 writes into those fields during the
// parse and the run reads them only afterwards; the pointer held by the returned lambda keeps them
// alive past this function.
Command AddCheck(CLI::App& ept) {
    struct Options {
        std::string folder;
        std::string mesh;
        bool json = false;
        std::string modulePath;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "check",
        "Tell what a folder of point files will play like: the files the module's track filler takes, in its "
        "order and on its frames, and every name or file that changes what plays. Exit 0 when it plays as "
        "expected, 1 when something changes what plays, 2 when no report can be made (a folder that cannot "
        "be "
        "read, a mesh that cannot be loaded, a misuse)");
    command->add_option("CACHE_DIR", options->folder, "the folder of point files")->required();
    command->add_option(
        "--mesh", options->mesh,
        "a scene (saved, or an OBJ file) whose first mesh object the files are for: its point count is "
        "checked too");
    command->add_flag("--json", options->json, "the same report as JSON, for scripts");
    AddModuleOption(*command, options->modulePath);
    return {
        command, [options, command] {
            Problems problems = TellingProblems(command);
            // The module's path stays empty until WithModule has found the file; the folder and
            // the mesh name are enough for the check that comes before any loading.
            jobs::CheckRequest request{options->folder, nullptr, options->mesh, ""};
            // Answers 2 directly instead of going through ExitCode(problems), which would make 1
            // of a plain failure, and 1 is kept for a finding.
            if (!jobs::CheckCheckRequest(request, problems)) return ExitNoReport;
            return WithModule(
                options->modulePath,
                [&](const ModuleFile& module, bool) {
                    // Set before check is called, so that each per-folder copy of the request
                    // below carries the module's path as well.
                    request.module = module.Path();
                    // Makes and prints the report with or without a scene: meshScene is null when
                    // --mesh was not given, and both branches have to cope with that. Its answer
                    // is the exit code that WithScene and WithModule are given to hand on.
                    auto check = [&](EptDocument* meshScene) {
                        // A folder of object folders, as convert --all-objects writes them: each
                        // against its own mesh of the scene.
                        if (const std::vector<std::string> objects = jobs::ObjectFolders(options->folder);
                            !objects.empty()) {
                            std::vector<cache_check::Report> reports;
                            for (const std::string& folder : objects) {
                                // A fresh copy for each folder, so the folder and mesh set for one
                                // object never carry over into the next object's check.
                                jobs::CheckRequest one = request;
                                one.folder = folder;
                                one.mesh = meshScene ? jobs::MeshOfFolder(meshScene, options->mesh, folder)
                                                     : nullptr;
                                // The scene goes along only with a mesh found in it: a folder for
                                // which MeshOfFolder answers null is checked with both null, just
                                // as if --mesh had not been given.
                                one.meshScene = one.mesh ? meshScene : nullptr;
                                std::optional<cache_check::Report> report = jobs::Check(one, problems);
                                // One folder without a report ends the whole run with 2. Printing
                                // waits until the loop is done, so no partial table or half a JSON
                                // document reaches a script.
                                if (!report) return ExitNoReport;
                                reports.push_back(std::move(*report));
                            }
                            std::cout
                                << (options->json
                                        ? words::RenderJson(options->folder, reports, words::FrontEnd::Cli)
                                        : words::RenderTable(options->folder, reports, words::FrontEnd::Cli));
                            return words::ExitCode(reports);
                        }
                        request.meshScene = meshScene;
                        // A plain folder of point files: here the request names the scene but no
                        // mesh, where the loop above picks a mesh for every folder.
                        const std::optional<cache_check::Report> report = jobs::Check(request, problems);
                        if (!report) return ExitNoReport;
                        std::cout << (options->json ? words::RenderJson(*report, words::FrontEnd::Cli)
                                                    : words::RenderTable(*report, words::FrontEnd::Cli));
                        return report->ExitCode();
                    };
                    // Without --mesh no scene is loaded and check runs on null. ExitNoReport goes
                    // to both WithScene and WithModule, so that a scene or module that cannot be
                    // loaded ends in 2 as well.
                    return options->mesh.empty() ? check(nullptr)
                                                 : WithScene(options->mesh, check, ExitNoReport);
                },
                ExitNoReport);
        }};
}

}  // namespace app::cli
