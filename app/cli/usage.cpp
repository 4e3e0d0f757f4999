/*
 * Words a mistake on the command line as one line that names the command and its help, and returns
 * the exit code for it.
 */
#include <iostream>

#include "app/cli/commands.h"

namespace app::cli {

int UsageError(const CLI::App& command, const std::string& what, std::ostream& err) {
    std::string name = command.get_name();
    // Stops below the root, whose name is already in the text: "b" under "a" gives "a b".
    for (const CLI::App* parent = command.get_parent(); parent && parent->get_parent();
         parent = parent->get_parent())
        name = parent->get_name() + " " + name;
    err << "ept: " << name << ": " << what << " (see ept " << name << " --help)\n";
    return 2;
}

}  // namespace app::cli
