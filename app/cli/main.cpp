// ept: the point-cache module run inside a small host of its own, from the command line.
#include <string>
#include <vector>

#include "app/cli/commands.h"

int main(int argc, char** argv) {
    CLI::App ept{"ept: loads the point-cache module into a small host and runs it from the command line"};
    ept.set_version_flag("--version", std::string("ept ") + EPT_VERSION, "print the version of ept and exit");
    ept.require_subcommand(1);
    // A usage error is one line too, as every other problem: the command, what is wrong, where help is.
    ept.failure_message([](const CLI::App* app, const CLI::Error& error) {
        std::string command = "ept";
        for (const CLI::App* chosen = app; !chosen->get_subcommands().empty();) {
            chosen = chosen->get_subcommands().front();
            command += " " + chosen->get_name();
        }
        return "ept: " + (command == "ept" ? std::string("command line") : command.substr(4)) + ": " +
               error.what() + " (see " + command + " --help)\n";
    });
    // In the order --help lists them.
    std::vector<app::cli::Command> commands{
        app::cli::AddPlugins(ept), app::cli::AddExport(ept), app::cli::AddConvert(ept),
        app::cli::AddImport(ept),  app::cli::AddScene(ept),  app::cli::AddBrowse(ept),
        app::cli::AddFill(ept),    app::cli::AddPlay(ept),   app::cli::AddView(ept),
        app::cli::AddCheck(ept),   app::cli::AddDemo(ept),
    };
    try {
        ept.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version exit 0; every other parse error is a usage error, which exits 2.
        return ept.exit(error) == 0 ? 0 : 2;
    }
    for (const app::cli::Command& command : commands)
        if (command.app->parsed()) return command.run();
    return 0;
}
