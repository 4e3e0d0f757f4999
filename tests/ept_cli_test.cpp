// The ept program from the outside: its help, and how it refuses files that are no module.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/host_fixture.h"

namespace {

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class EptCliTest : public ::testing::Test {
protected:
    Outcome Run(const std::string& arguments) {
        std::string command = std::string("'") + EPT_EPT_PROGRAM + "' " + arguments + " >'" +
                              temp.File("out").string() + "' 2>'" + temp.File("err").string() + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.ReadBytes("out"), temp.ReadBytes("err")};
    }

    ept_test::TempDir temp;
};

TEST_F(EptCliTest, HelpDescribesEveryCommand) {
    Outcome help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("plugins"), std::string::npos) << help.out;

    Outcome plugins = Run("plugins --help");
    EXPECT_EQ(plugins.exitCode, 0);
    EXPECT_NE(plugins.out.find("--module"), std::string::npos) << plugins.out;
}

TEST_F(EptCliTest, ACommandIsRequired) {
    EXPECT_NE(Run("").exitCode, 0);
    EXPECT_NE(Run("no-such-command").exitCode, 0);
}

TEST_F(EptCliTest, FilesThatAreNoModuleGetOneLineAndAFailure) {
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", temp.File("nowhere/ept_module.so").string(), "No such file"},
        {"not a library", temp.WriteBytes("notes.so", std::string(200, 'x')).string(), "ELF"},
        {"a library without module_main", EPT_NO_ENTRY_MODULE, "module_main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run("plugins --module '" + c.path + "'");
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, "");
        ASSERT_FALSE(outcome.err.empty());
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
        EXPECT_NE(outcome.err.find(c.path), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    }
}

}  // namespace

namespace {

// The main job: the built module, with its res/ folder beside it, starts, registers and ends clean.
TEST_F(EptCliTest, PluginsRunsTheBuiltModuleWithoutALeak) {
    for (const std::string arguments : {"plugins", "plugins --module '" EPT_MODULE_FILE "'"}) {
        SCOPED_TRACE(arguments);
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err.find("left behind"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("no resources"), std::string::npos) << outcome.err;
        for (const char* line :
             {"key 1002489 Point cache\n", "sequence 1002489 Point cache\n", "track 1002489 Point cache\n",
              "command 1002494 Point cache track from folder\n"})
            EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out;
    }
}

}  // namespace
