// ept play: a scene played back, with --out every animated object's frames written out.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/play_job.h"

namespace app::cli {

Command AddPlay(CLI::App& ept) {
    struct Options {
        PlaybackOptions playback;
        std::string out;
        std::string format = "obj";
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "play",
        "Play SCENE's point-cache tracks back: evaluate it at FIRST, FIRST + STEP, ... up to LAST and, with "
        "--out, write every animated object's frames as OBJ files or one PC2 or MDD file each");
    AddPlaybackOptions(*command, options->playback, true);
    command->add_option("--out", options->out,
                        "the folder for the frames (made when missing); without it the "
                        "frames are only evaluated");
    command
        ->add_option("--format", options->format,
                     "obj (one file per object and frame, with the scene's faces and texture coordinates; "
                     "default), pc2 or mdd")
        ->check(CLI::IsMember({"obj", "pc2", "mdd"}));
    return {command, [options, command] {
                // Usage errors before the module loads.
                if (!FinishPlaybackOptions(*command, options->playback)) return 2;
                const jobs::PlayFormat format = options->format == "pc2"   ? jobs::PlayFormat::Pc2
                                                : options->format == "mdd" ? jobs::PlayFormat::Mdd
                                                                           : jobs::PlayFormat::Obj;
                jobs::PlayRequest request{options->playback.request, std::nullopt, format};
                if (command->count("--out")) request.outFolder = options->out;
                else if (command->count("--format"))
                    return UsageError(*command, "--format: give --out FOLDER too, the folder to write into");
                return RunPlayback(*command, options->playback, [&](EptDocument* document) {
                    return jobs::Play(document, request, std::cout, std::cerr);
                });
            }};
}

}  // namespace app::cli
