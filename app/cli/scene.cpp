// ept scene: what a scene holds.

#include <iostream>

#include <memory>
#include "app/cli/commands.h"
#include "app/jobs/scene_report_job.h"
#include "app/words/scene_report.h"

namespace app::cli {

Command AddScene(CLI::App& ept) {
    struct Options {
        std::string scene;
        bool json = false;
        std::string modulePath;
    };
    // The closure shares the options, which are filled by the parser once AddScene is over.
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "scene",
        "Show what a scene holds: its objects, their point-cache tracks, each sequence's folder "
        "and its keys with their times and files");
    command->add_option("SCENE", options->scene, "a saved scene (.eptscene) or an OBJ file")->required();
    command->add_flag("--json", options->json, "the same as JSON, for scripts");
    AddModuleOption(*command, options->modulePath);
    return {command, [options] {
                // The module first: the scene's tracks are made through the node types it registers.
                return WithModule(options->modulePath, [&](const ModuleFile&, bool registered) {
                    // Becomes 0 when the report was printed and WithScene's notLoaded, 1 by
                    // default, when the scene could not be loaded.
                    const int shown = WithScene(options->scene, [&](EptDocument* document) {
                        // The JSON is made straight from the document, the text from a SceneReport
                        // built first; both are made inside the work, while the document is still
                        // loaded.
                        std::cout << (options->json ? jobs::SceneReportJson(document)
                                                    : words::SceneReportText(jobs::SceneReport(document)));
                        return 0;
                    });
                    // With an incomplete module the report is still printed, but the run ends with
                    // 1, so that a script does not take it for a full one. WithModule may also
                    // turn a 0 into 1 when the module ends badly.
                    return shown == 0 && registered ? 0 : 1;
                });
            }};
}

}  // namespace app::cli
