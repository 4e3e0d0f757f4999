#include <iostream>
#include <sstream>

#include "app/cli/commands.h"

namespace app::cli {

int UsageError(const CLI::App& command, const std::string& what) {
    std::string name = command.get_name();
    for (const CLI::App* parent = command.get_parent(); parent && parent->get_parent();
         parent = parent->get_parent())
        name = parent->get_name() + " " + name;
    std::cerr << "ept: " << name << ": " << what << " (see ept " << name << " --help)\n";
    return 2;
}

int CheckPlaybackRequest(const CLI::App& command, const playback::Request& request) {
    std::ostringstream lines;
    if (playback::CheckRequest(request, lines) == playback::Done) return 0;
    // The engine's line, "ept: <what>\n", said as every usage error is.
    std::string what = lines.str();
    if (what.rfind("ept: ", 0) == 0) what.erase(0, 5);
    while (!what.empty() && what.back() == '\n') what.pop_back();
    return UsageError(command, what);
}

}  // namespace app::cli
