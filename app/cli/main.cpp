// ept: the point-cache module run inside a small host of its own, from the command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/files/shown_name.h"

namespace {

// A standard stream closed by the caller keeps its number taken, by /dev/null opened for reading
// only: a file ept opens must never get it (what is printed would land in that file), and writes to
// it fail as they would on the closed stream.
void HoldClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// What was printed reaches its reader, or the run is not whole: a full disk or a closed standard
// output would otherwise leave an empty file behind an exit 0.
std::vector<std::string> arguments;

// A file whose name begins with "-" reads as an option; "--" before it makes it a file again.
std::string DashedFileHint() {
    for (const std::string& argument : arguments) {
        struct stat status;
        if (argument.size() > 1 && argument[0] == '-' && argument != "--" &&
            ::stat(argument.c_str(), &status) == 0)
            return " (" + argument + " is a file: put -- before a file name that begins with \"-\")";
    }
    return {};
}

int FinishStandardOutput(int result) {
    const bool streamFailed = !std::cout.flush();
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    int error = flushFailed ? errno : 0;
    if (!streamFailed && !flushFailed && !std::ferror(stdout)) return result;
    // An earlier write failed and its reason is gone; an empty write asks the stream again (a closed
    // stream or a full device answers as they did).
    if (error == 0 && ::write(STDOUT_FILENO, "", 0) < 0) error = errno;
    std::cerr << "ept: standard output: cannot write"
              << (error ? std::string(": ") + std::strerror(error) : "") << "\n";
    return result == 0 ? 1 : result;
}

}  // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    arguments.assign(argv + 1, argv + argc);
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
        // A word where a command is due is a command misspelt, not one left out; an option there
        // belongs to a command given after it or to none.
        std::string what = error.what() + DashedFileHint();
        if (command == "ept" && !arguments.empty())
            what = app::ShownName(arguments[0]) + (arguments[0].starts_with("-")
                                                       ? ": no such option; the command comes first"
                                                       : ": no such command");
        return "ept: " + (command == "ept" ? std::string("command line") : command.substr(4)) + ": " + what +
               " (see " + command + " --help)\n";
    });
    // In the order --help lists them.
    std::vector<app::cli::Command> commands{
        app::cli::AddPlugins(ept), app::cli::AddExport(ept),   app::cli::AddConvert(ept),
        app::cli::AddImport(ept),  app::cli::AddScene(ept),    app::cli::AddBrowse(ept),
        app::cli::AddFill(ept),    app::cli::AddPlay(ept),     app::cli::AddView(ept),
        app::cli::AddCheck(ept),   app::cli::AddRenumber(ept), app::cli::AddDemo(ept),
    };
    try {
        ept.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version exit 0 once printed whole; every other parse error is a usage error, which
        // exits 2.
        return FinishStandardOutput(ept.exit(error) == 0 ? 0 : 2);
    }
    int result = 0;
    try {
        for (const app::cli::Command& command : commands)
            if (command.app->parsed()) {
                result = command.run();
                break;
            }
    } catch (const std::bad_alloc&) {
        // The host's own allocations; the module's come through the memory service, which refuses.
        std::cerr << "ept: out of memory\n";
        result = 1;
    }
    return FinishStandardOutput(result);
}
