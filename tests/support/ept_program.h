// The built ept program, run from the outside as a person runs it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"

namespace ept_test {

struct EptOutcome {
    int exitCode;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Runs ept with the arguments (shell words, quoted by the caller); its output goes through files in
// `temp`.
EptOutcome RunEpt(const std::string& arguments, const TempDir& temp);

// A path quoted for the shell.
std::string Quoted(const std::string& path);

// Starts the built ept with the words after its name, its standard streams on /dev/null, and
// answers its process id without waiting for it (-1 when it could not start).
pid_t StartEpt(const std::vector<std::string>& words);

// The names of what a write left behind anywhere below folder: temporaries and scene lock files.
std::vector<std::string> LeftBehind(const std::filesystem::path& folder);

// Host scenarios that run ept in their temporary folder.
class EptTest : public HostTest {
protected:
    EptOutcome Run(const std::string& arguments) { return RunEpt(arguments, temp); }
};

}  // namespace ept_test
