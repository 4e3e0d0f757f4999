// ept demo: the whole way on an animation of the host's own.
#include <algorithm>
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/demo_job.h"
#include "app/words/made.h"

namespace app::cli {

// The run hands the job two callbacks, one for the plan and one for each stage, so that progress
// is printed while the job is still working and the end line after it returns.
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
                    // Nothing is made without the module's node types, because filling and playing
                    // a track depend on them; the run ends in 1 before the folder is touched.
                    if (!registered) return 1;
                    Problems problems = TellingProblems();
                    // Kept outside the callbacks because the stage lines are worded from it: the
                    // first callback stores the plan, the second reads it. A stage told before the
                    // plan would be worded from an empty one.
                    jobs::DemoPlan plan;
                    const std::optional<jobs::DemoPlan> done = jobs::Demo(
                        options->folder, problems,
                        [&](const jobs::DemoPlan& made) {
                            plan = made;
                            std::cout << words::DemoPlanLine(plan) << "\n";
                        },
                        [&](const jobs::DemoStage& stage) {
                            // Flushed at each stage, since output into a pipe or file is buffered
                            // and the lines would otherwise appear together at the end.
                            std::cout << words::DemoStageLine(stage, plan) << "\n" << std::flush;
                        });
                    if (done) std::cout << words::DemoEndLine(*done) << "\n";
                    // With no finished plan the answer is at least 1 even if no problem was
                    // recorded: a weight of 0 becomes 1, while a 2 stays 2.
                    return done ? ExitCode(problems) : std::max(ExitCode(problems), 1);
                });
            }};
}

}  // namespace app::cli
