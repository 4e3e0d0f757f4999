// ept play: a scene played back, with --out every animated object's frames written out.
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/cli/commands.h"
#include "app/jobs/play_job.h"
#include "app/words/made.h"

namespace app::cli {
namespace {

// Files name frames up to here; past it a float32 start frame or time is no longer a frame number.
constexpr double MostStartFrame = 1e9;

// False after a usage error for a start frame the format cannot write.
bool CheckStartFrame(const CLI::App& command, double start, jobs::PlayFormat format) {
    std::ostringstream given;
    given << "--start-frame: " << start << ": ";
    if (!std::isfinite(start) || std::fabs(start) > MostStartFrame) {
        UsageError(command, given.str() + "give a frame number between -1e9 and 1e9");
        return false;
    }
    if (format == jobs::PlayFormat::Obj && (start < 0 || start != std::floor(start))) {
        UsageError(command, given.str() + "OBJ frames are numbered by whole numbers, 0 or more");
        return false;
    }
    return true;
}

}  // namespace

Command AddPlay(CLI::App& ept) {
    struct Options {
        PlaybackOptions playback;
        std::string out;
        std::string format = "obj";
        double startFrame = 0;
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
    command->add_option("--start-frame", options->startFrame,
                        "the number the first played frame takes in the files written, for packages "
                        "whose frames start elsewhere: the PC2 start frame, MDD times from F / fps "
                        "seconds on, OBJ frames numbered from F (then a whole number, 0 or more); "
                        "what is evaluated does not change (default: PC2 and MDD keep the frames "
                        "played, OBJ frames count from 0)");
    return {
        command, [options, command] {
            // Usage errors before the module loads.
            if (!FinishPlaybackOptions(*command, options->playback)) return 2;
            const jobs::PlayFormat format = options->format == "pc2"   ? jobs::PlayFormat::Pc2
                                            : options->format == "mdd" ? jobs::PlayFormat::Mdd
                                                                       : jobs::PlayFormat::Obj;
            jobs::PlayRequest request;
            request.playback = options->playback.request;
            request.format = format;
            if (command->count("--out")) request.outFolder = options->out;
            for (const char* option : {"--format", "--start-frame"})
                if (!command->count("--out") && command->count(option))
                    return UsageError(
                        *command, std::string(option) + ": give --out FOLDER too, the folder to write into");
            if (command->count("--start-frame")) {
                if (!CheckStartFrame(*command, options->startFrame, format)) return 2;
                request.startFrame = options->startFrame;
            }
            return RunPlayback(*command, options->playback, [&](EptDocument* document, Problems& problems) {
                const jobs::PlayedTo played = jobs::Play(document, request, problems);
                if (played.played.filled) std::cout << words::FilledTrackLine(*played.played.filled) << "\n";
                if (played.played.frames > 0 || problems.Whole())
                    std::cout << words::PlayedLine(played, request) << "\n";
            });
        }};
}

}  // namespace app::cli
