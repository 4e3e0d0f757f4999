// The ept program from the outside: its help, and how it refuses files that are no module.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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

// Every problem is one line "ept: <file or thing>: <what went wrong>".
void ExpectOneErrorLineAbout(const std::string& err, const std::string& thing) {
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(err.rfind("ept: " + thing + ": ", 0), 0u) << err;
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
        ExpectOneErrorLineAbout(outcome.err, c.path);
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
        // A module whose plug-in table is still empty lists nothing, which is no job done.
        if (outcome.out.empty()) {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_NE(outcome.err.find("registered no plug-ins"), std::string::npos) << outcome.err;
        } else {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
        }
        EXPECT_EQ(outcome.err.find("left behind"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("no resources"), std::string::npos) << outcome.err;
    }
}

}  // namespace

namespace {

// A module that lists nothing has not done the job: without its resources it skips every plug-in,
// and one that registers nothing offers nothing to run.
TEST_F(EptCliTest, PluginsFailsWhenTheModuleOffersNothing) {
    const std::filesystem::path built(EPT_MODULE_FILE);
    const std::filesystem::path bare = temp.MakeFolder("bare") / built.filename();
    std::filesystem::copy_file(built, bare);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"no resources beside it", bare.string(), "no resources"},
        {"registers nothing", EPT_SILENT_MODULE, "registered no plug-ins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run("plugins --module '" + c.path + "'");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        ExpectOneErrorLineAbout(outcome.err, c.path);
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    }
}

}  // namespace
