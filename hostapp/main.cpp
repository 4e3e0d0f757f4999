// ept: the point-cache module run inside a small host of its own, from the command line.
#include <vector>

#include "hostapp/cli.h"

int main(int argc, char** argv) {
    CLI::App ept{"ept: loads the point-cache module into a small host and runs it from the command line"};
    ept.require_subcommand(1);
    std::vector<hostapp::cli::Command> commands{
        hostapp::cli::AddPlugins(ept),
        hostapp::cli::AddExport(ept),
        hostapp::cli::AddConvert(ept),
        hostapp::cli::AddCheck(ept),
        hostapp::cli::AddImport(ept),
        hostapp::cli::AddScene(ept),
    };
    try {
        ept.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version exit 0; every other parse error is a usage error, which exits 2.
        return ept.exit(error) == 0 ? 0 : 2;
    }
    for (const hostapp::cli::Command& command : commands)
        if (command.app->parsed()) return command.run();
    return 0;
}
