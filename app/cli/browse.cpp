// ept browse: the browse button of a point-cache key or sequence pressed and its chooser answered.
#include <iostream>
#include <limits>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/browse_job.h"
#include "app/scene/scene.h"
#include "app/words/browse_words.h"

namespace app::cli {

Command AddBrowse(CLI::App& ept) {
    struct Options {
        std::string scene;
        jobs::BrowseRequest request;
        std::string modulePath;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "browse",
        "Press the browse button of a point-cache key or sequence of a saved scene, answer its chooser, and "
        "save the scene in place. The track is the first point-cache track of the active object, or else "
        "of the first mesh object that has one; its first sequence is browsed");
    command->add_option("SCENE", options->scene, "a saved scene (.eptscene)")->required();
    CLI::Option_group* target = command->add_option_group("what to browse");
    target
        ->add_option(
            "--key", options->request.key,
            "key N of the sequence (from 0, in time order): choose the point file it names (only the "
            "file's name is kept, not its folder)")
        ->check(CLI::Range(0, std::numeric_limits<int32_t>::max()))
        ->type_name("N");
    target->add_flag("--sequence", options->request.sequence,
                     "the sequence: choose the folder of its point files");
    target->require_option(1);
    command->add_option(
        "--choose", options->request.choose,
        "answers the chooser: the point file for --key, the folder for --sequence; without it a "
        "terminal asks");
    AddModuleOption(*command, options->modulePath);
    return {command, [options] {
                return WithModule(options->modulePath, [&](const ModuleFile&, bool registered) {
                    // Without the module's node types no track can be loaded, let alone browsed;
                    // WithModule has said what is missing.
                    if (!registered) return 1;
                    // Locked from before the load to after the save, so that a second browse or
                    // fill of this scene waits and then loads what this one saved.
                    return WithLockedScene(options->scene, options->scene, [&](EptDocument* document) {
                        Problems problems = TellingProblems();
                        const jobs::Browsed browsed = jobs::Browse(document, options->request, problems);
                        std::cout << words::BrowsedLines(browsed, app::scene::DocumentPath(document));
                        return ExitCode(problems);
                    });
                });
            }};
}

}  // namespace app::cli
