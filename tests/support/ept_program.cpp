#include "tests/support/ept_program.h"

#include <sys/wait.h>

#include <cstdlib>

namespace ept_test {

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

EptOutcome RunEpt(const std::string& arguments, const TempDir& temp) {
    std::string command = Quoted(EPT_EPT_PROGRAM) + " " + arguments + " >" +
                          Quoted(temp.File("ept.out").string()) + " 2>" +
                          Quoted(temp.File("ept.err").string()) + " </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.ReadBytes("ept.out"),
            temp.ReadBytes("ept.err")};
}

std::vector<std::string> LeftBehind(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".ept-partial-") != std::string::npos || name.ends_with(".ept-lock"))
            names.push_back(name);
    }
    return names;
}

}  // namespace ept_test
