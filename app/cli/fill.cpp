// ept fill: a point-cache track from a folder of point files, saved with the scene.
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/files/absolute_path.h"
#include "app/jobs/fill_all_objects_job.h"
#include "app/jobs/fill_job.h"
#include "app/words/made.h"

namespace app::cli {
namespace {

// Filled by the parse and read by RunFill. The object's name and the frame rate wait here and
// reach the request only if their options were given.
struct FillOptions {
    std::string modulePath;
    jobs::FillRequest request;
    std::string objectName;
    std::string output;
    double frameRate = 0;
    bool allObjects = false;
};

// SCENE's name with the suffix "eptscene", beside it.
std::string DefaultOutput(const std::string& sceneFile) {
    // The last suffix is replaced, not added to: flag.obj gives flag.eptscene in the same folder,
    // and a saved flag.eptscene gives its own name, so filling it without --output saves it in
    // place.
    std::filesystem::path path = AbsolutePath(sceneFile);
    return path.replace_extension("eptscene").string();
}

int RunFill(const FillOptions& options) {
    // Settled before the module starts because WithLockedScene needs both names, the scene to load
    // and the file to save, before it runs the fill.
    const std::string target = options.output.empty() ? DefaultOutput(options.request.scene) : options.output;
    return WithModule(options.modulePath, [&](const ModuleFile&, bool) {
        // Locked from before the load to after the save: a second fill of this scene waits, then
        // loads what the first saved, so neither track is lost.
        return WithLockedScene(options.request.scene, target, [&](EptDocument* document) {
            // A list of its own for the fill: the one used for the request's check belongs to the
            // caller, and RunFill is reached only if that check passed.
            Problems problems = TellingProblems();
            bool saved = false;
            if (options.allObjects) {
                // A track for each object that has a folder, and one save for them all; the tracks
                // are printed even if the save then failed, since saved is reported apart from
                // them.
                const jobs::FilledAll filled =
                    jobs::FillAllObjectsAndSave(document, options.request, target, problems);
                for (const jobs::FilledTrack& track : filled.tracks)
                    std::cout << words::FilledTrackLine(track) << "\n";
                saved = filled.saved;
            } else {
                const jobs::FilledAndSaved filled =
                    jobs::FillAndSave(document, options.request, target, problems);
                // The track is optional in the result: without one there is no line to print, and
                // the exit code comes from the problems told.
                if (filled.track) std::cout << words::FilledTrackLine(*filled.track) << "\n";
                saved = filled.saved;
            }
            // Both conditions are needed: the file may have been saved while a problem was still
            // told, and then the closing line stays out and the exit code speaks.
            if (saved && problems.Whole()) std::cout << words::SavedLine(target) << "\n";
            return ExitCode(problems);
        });
    });
}

}  // namespace

// The run first completes and checks the request, then leaves the rest to RunFill, so misuse is
// told before the module is loaded or the scene locked.
Command AddFill(CLI::App& ept) {
    auto options = std::make_shared<FillOptions>();
    CLI::App* command = ept.add_subcommand(
        "fill",
        "Give an object of SCENE a point-cache track made by the module's track filler from the point files "
        "of CACHE_DIR, and save the scene. With --all-objects, every mesh object that has a folder of its "
        "name "
        "in CACHE_DIR (as ept convert --all-objects writes them) gets a track from that folder");
    command->add_option("SCENE", options->request.scene, "a saved scene (.eptscene) or an OBJ file")
        ->required();
    command->add_option("CACHE_DIR", options->request.cacheFolder, "the folder of numbered point files")
        ->required();
    CLI::Option* object =
        command->add_option("--object", options->objectName,
                            "the object to fill, the first of that name (default: the first "
                            "mesh object)");
    command
        ->add_flag("--all-objects", options->allObjects,
                   "fill every mesh object from CACHE_DIR/OBJECT, the folder of its name; objects without "
                   "one are named once and left as they are")
        ->excludes(object);
    command->add_option("-o,--output", options->output,
                        "the scene to save (default: SCENE's name with the suffix .eptscene, beside it)");
    CLI::Option* fps =
        command->add_option("--fps", options->frameRate,
                            "the document's frame rate, set before the fill: the keys land at R a second");
    command->add_flag("--force", options->request.force,
                      "fill even when ept check finds that the folder will not play as it should");
    AddModuleOption(*command, options->modulePath);
    return {command, [options, object, command, fps] {
                // Tested by presence, not by value: a rate left out leaves the request's own
                // unset, while a given 0 is still passed on. WholeFrameRate has already told its
                // usage error when it fails, so 2 is returned without another line.
                if (*fps) {
                    int32_t rate = 0;
                    if (!WholeFrameRate(*command, options->frameRate, rate)) return 2;
                    options->request.frameRate = rate;
                }
                // Before the module loads: a request that cannot be done as given.
                Problems problems = TellingProblems(command);
                if (!jobs::CheckFillRequest(options->request, problems)) return ExitCode(problems);
                if (*object) options->request.objectName = options->objectName;
                return RunFill(*options);
            }};
}

}  // namespace app::cli
