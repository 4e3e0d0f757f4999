// ept view: one HTML page that plays a scene's point-cache animation in any browser.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/view_job.h"
#include "app/words/made.h"

namespace app::cli {

Command AddView(CLI::App& ept) {
    struct Options {
        PlaybackOptions playback;
        std::string page;
        uint64_t maxSize = jobs::DefaultMostPageBytes;
    };
    // Parsing fills these after AddView has returned, and the run reads them later still, so the
    // closure shares them.
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "view",
        "Play SCENE back as ept play does and write one HTML page that shows the motion in any browser, "
        "with no server and no network");
    AddPlaybackOptions(*command, options->playback, true);
    command->add_option("-o,--output", options->page,
                        "the page to write (default: SCENE's name with the suffix .html, beside it)");
    // AsSizeValue(true) reads GB in thousands and GiB in 1024s: 4GB becomes 4000000000 and 4GiB
    // 4294967296, a plain number of bytes in maxSize either way.
    command
        ->add_option("--max-size", options->maxSize,
                     "the most bytes the page may take, as 4000000000, 4GB or 4GiB (default: " +
                         std::to_string(jobs::DefaultMostPageBytes) + ")")
        ->transform(CLI::AsSizeValue(true));
    return {command, [options, command] {
                // Comes before the module loads, so a mistake in the playback options costs no
                // start.
                if (!FinishPlaybackOptions(*command, options->playback)) return 2;
                // The page starts out as none, which leaves its name to the job.
                jobs::ViewRequest request{options->playback.request, std::nullopt, options->maxSize};
                // Counts -o as well, since both are names of one option.
                if (command->count("--output")) request.page = options->page;
                // The request is held by reference; RunPlayback has called the lambda by the time
                // it returns.
                return RunPlayback(*command, options->playback,
                                   [&](EptDocument* document, Problems& problems) {
                                       const jobs::Viewed viewed = jobs::View(document, request, problems);
                                       if (viewed.played.filled)
                                           std::cout << words::FilledTrackLine(*viewed.played.filled) << "\n";
                                       // No page in the result means no line here; the problems
                                       // then tell the outcome through RunPlayback's exit code.
                                       if (viewed.page) std::cout << words::ViewedLine(viewed) << "\n";
                                   });
            }};
}

}  // namespace app::cli
