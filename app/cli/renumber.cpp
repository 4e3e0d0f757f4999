// ept renumber: frames named NAME<digits>.ept renamed NAME_<digits>.ept, so they play in numeric order.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/renumber_job.h"
#include "app/words/renumber_words.h"

namespace app::cli {

Command AddRenumber(CLI::App& ept) {
    struct Options {
        std::string folder;
        // A least width, not a fixed one: with 4, wave12.ept becomes wave_0012.ept.
        int width = 4;
    };
    // Kept alive by the closure, as parsing writes the folder and width after this function has
    // returned.
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "renumber",
        "Rename the point files NAME<digits>.ept of DIR (wave1.ept ... wave12.ept, as some exporters name "
        "frames) to NAME_<digits>.ept, zero-padded, so that the track filler, which reads the number after "
        "the last \"_\", plays them in their numeric order. Renames nothing when two files would get one "
        "name or a new name is taken");
    command->add_option("DIR", options->folder, "the folder of point files")->required();
    command
        ->add_option("--width", options->width, "digits of the number at least, zeros in front (default 4)")
        ->check(CLI::Range(1, 32));
    // Works on file names alone, so it goes without WithModule and WithScene and runs where no
    // module can be loaded.
    return {command, [options] {
                // No command is passed, so a bad request is told as a plain "ept:" line without
                // the hint at --help; ExitCode still makes it 2.
                Problems problems = TellingProblems();
                const jobs::Renumbered renumbered = jobs::Renumber(options->folder, options->width, problems);
                // The lines go out only when the problems leave the job whole; otherwise standard
                // error and the exit code tell the outcome.
                if (problems.Whole()) std::cout << words::RenumberedLines(renumbered, options->folder);
                return ExitCode(problems);
            }};
}

}  // namespace app::cli
