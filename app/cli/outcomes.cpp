// Jobs' outcomes as the command line gives them: words on standard error, an exit code.
#include <iostream>

#include "app/cli/commands.h"
#include "app/words/sentence.h"

namespace app::cli {

// The callback keeps the command's pointer and a reference to err, so both must outlive the
// returned Problems.
Problems TellingProblems(const CLI::App* command, std::ostream& err) {
    return Problems([command, &err](const Problem& problem) {
        if (problem.told) return;
        const std::string sentence = words::Sentence(problem, words::FrontEnd::Cli);
        // Without a command, a bad request gets the plain line too. UsageError's 2 is dropped
        // here, as ExitCode works the code out from the weights.
        if (command && problem.weight == Weight::BadRequest)
            UsageError(*command, sentence, err);
        else
            err << "ept: " << sentence << "\n";
    });
}

int ExitCode(const Problems& problems) {
    // Asked first, so a run with both a bad request and a failure ends with 2, not 1.
    if (problems.Any(Weight::BadRequest)) return 2;
    return problems.Any(Weight::Failure) ? 1 : 0;
}

// The code from ExitCode passes out through WithScene and WithModule, which can still turn a 0
// into 1.
int RunPlayback(const CLI::App& command, const PlaybackOptions& options,
                const std::function<void(EptDocument* document, Problems& problems)>& play) {
    const std::string& scene = options.request.scene;
    return WithModule(options.modulePath, [&](const ModuleFile&, bool) {
        return WithScene(scene, [&](EptDocument* document) {
            Problems problems = TellingProblems(&command);
            play(document, problems);
            return ExitCode(problems);
        });
    });
}

}  // namespace app::cli
