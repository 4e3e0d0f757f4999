/*
 * Runs the built program in two ways. One goes through a shell and waits, capturing both output
 * streams in files of the caller's folder; the other spawns a child and hands back its process id
 * at once, leaving the wait to the caller. A folder scan then shows which temporaries and locks
 * remain.
 */
#include "tests/support/ept_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace ept_test {

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // one and reopens it: a'b becomes 'a'\''b'.
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

EptOutcome RunEpt(const std::string& arguments, const TempDir& temp) {
    // Both redirections truncate, so a second run in the same folder replaces the first one's
    // captures.
    std::string command = Quoted(EPT_EPT_PROGRAM) + " " + arguments + " >" +
                          Quoted(temp.File("ept.out").string()) + " 2>" +
                          Quoted(temp.File("ept.err").string()) + " </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.ReadBytes("ept.out"),
            temp.ReadBytes("ept.err")};
}

pid_t StartEpt(const std::vector<std::string>& words) {
    const std::string program = EPT_EPT_PROGRAM;
    std::vector<std::string> all = {program};
    all.insert(all.end(), words.begin(), words.end());
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& word : all) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::vector<std::string> LeftBehind(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The partial marker may stand anywhere in a name, the lock suffix only at its end.
        if (name.find(".ept-partial-") != std::string::npos || name.ends_with(".ept-lock"))
            names.push_back(name);
    }
    return names;
}

}  // namespace ept_test
