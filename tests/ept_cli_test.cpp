// The ept program from the outside: its help, and how it refuses files that are no module.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/host_fixture.h"

namespace {

// Starts the built ept program through the shell and judges it by what a user meets: exit code,
// both output streams and the files written. Run gathers the first three into an Outcome, and
// ExpectOneErrorLineAbout checks the form shared by the module errors. The tests go from help and
// module loading to convert and export, whose inputs are made in the fixture's temporary folder
// and whose point files are compared byte for byte with PointFileBytes.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class EptCliTest : public ::testing::Test {
protected:
    // Sends both streams to files in temp and reads them back once the shell has ended; the next
    // run overwrites them. The arguments go into the command as they stand, so callers quote their
    // own paths and may add a redirection. A single quote inside a path would end its quoting.
    Outcome Run(const std::string& arguments) {
        std::string command = std::string("'") + EPT_EPT_PROGRAM + "' " + arguments + " >'" +
                              temp.File("out").string() + "' 2>'" + temp.File("err").string() + "'";
        int status = std::system(command.c_str());
        // std::system answers a wait status, not the exit code, so it has to be unpacked. An end
        // by signal becomes -1, which no exit code can equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.ReadBytes("out"), temp.ReadBytes("err")};
    }

    ept_test::TempDir temp;
};

TEST_F(EptCliTest, HelpDescribesEveryCommand) {
    Outcome help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"plugins", "export", "convert", "import"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;

    Outcome plugins = Run("plugins --help");
    EXPECT_EQ(plugins.exitCode, 0);
    EXPECT_NE(plugins.out.find("--module"), std::string::npos) << plugins.out;
}

TEST_F(EptCliTest, ACommandIsRequired) {
    // Only failure is asked for here; the exact code is left open.
    EXPECT_NE(Run("").exitCode, 0);
    EXPECT_NE(Run("no-such-command").exitCode, 0);
}

// Every problem is one line "ept: <file or thing>: <what went wrong>".
void ExpectOneErrorLineAbout(const std::string& err, const std::string& thing) {
    // Needed before the next check: on empty text find gives npos and size() - 1 wraps round to
    // the same value, so the two would compare equal. A failure leaves this helper only; the
    // calling test goes on.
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
    // Each path gets one step further than the last: no file, a file that is no ELF library, a
    // library without the entry function.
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
    // The first run leaves the choice of module to the program, the second names it.
    // EPT_MODULE_FILE must expand to a string literal, since it is joined to its neighbours at
    // compile time.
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
        // Each fragment includes the newline, so a name that merely begins like this one does not
        // match.
        for (const char* line :
             {"key 1002489 Point cache\n", "sequence 1002489 Point cache\n", "track 1002489 Point cache\n",
              "command 1002494 Point cache track from folder\n"})
            EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out;
    }
}

}  // namespace

namespace {

// A module that lists nothing has not done the job: without its resources it skips every plug-in,
// and one that registers nothing offers nothing to run.
TEST_F(EptCliTest, PluginsFailsWhenTheModuleOffersNothing) {
    const std::filesystem::path built(EPT_MODULE_FILE);
    const std::filesystem::path bare = temp.MakeFolder("bare") / built.filename();
    // Only the library is copied, under its own file name, so no res/ folder lies beside it.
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

#include "hostapp/scene.h"
#include "hostapp/scene_file.h"
#include "tests/support/module_fixture.h"

namespace {

using ept_test::ObjText;
using ept_test::PointFileBytes;

// The second frame is the first raised by 1 in y, so files or objects that were swapped would
// show. The values are exact in binary, so passing through OBJ text need not change a byte of the
// point files.
const std::vector<EptPoint> FirstFrame = {{0, 0, 0}, {1, 0.5f, -2}};
const std::vector<EptPoint> SecondFrame = {{0, 1, 0}, {1, 1.5f, -2}};

TEST_F(EptCliTest, PluginsListsTheExportAndConverterCommands) {
    const Outcome outcome = Run("plugins");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("command 1002488 Export points\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("command 1002490 Convert OBJ folder to point files\n"), std::string::npos)
        << outcome.out;
}

TEST_F(EptCliTest, ConvertTurnsAFolderOfFramesIntoPointFiles) {
    const auto frames = temp.MakeFolder("frames");
    // The face line must leave no mark: the output still counts 2 points and the file holds the
    // points alone.
    ept_test::WriteFileBytes(frames / "walk_0001.obj", ObjText({{"Walk", FirstFrame}}) + "f 1 2 1\n");
    ept_test::WriteFileBytes(frames / "walk_0002.obj", ObjText({{"Walk", SecondFrame}}));
    const auto cache = temp.File("cache/walk");  // made, with its parent

    const Outcome outcome = Run("convert '" + frames.string() + "' '" + cache.string() + "'");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, (cache / "walk_0001.ept").string() + ": 2 points\n" +
                               (cache / "walk_0002.ept").string() + ": 2 points\n" +
                               "2 OBJ files, 2 point files written\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ept_test::ReadFileBytes(cache / "walk_0001.ept"), PointFileBytes(FirstFrame));
    EXPECT_EQ(ept_test::ReadFileBytes(cache / "walk_0002.ept"), PointFileBytes(SecondFrame));

    // The capital suffix is counted as an OBJ file but not converted: 3 found, 2 written, and the
    // skipped one makes the whole run a failure. The two good frames are written again over those
    // of the first run.
    ept_test::WriteFileBytes(frames / "walk_0003.OBJ", ObjText({{"Walk", SecondFrame}}));
    const Outcome partly = Run("convert '" + frames.string() + "' '" + cache.string() + "'");
    EXPECT_EQ(partly.exitCode, 1);
    EXPECT_EQ(partly.err,
              "ept: " + frames.string() +
                  ": 3 OBJ files, 2 point files written; skipped: walk_0003.OBJ (suffix is OBJ, not obj)\n");

    const Outcome missing = Run("convert '" + temp.File("nowhere").string() + "' out");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "ept: " + temp.File("nowhere").string() + ": no such folder\n");
}

TEST_F(EptCliTest, ExportWritesOneObjectOrAll) {
    const auto scene = temp.WriteBytes("scene.obj", ObjText({{"Body", FirstFrame}, {"Head", SecondFrame}}));
    const std::string sceneArgument = "'" + scene.string() + "'";

    // With neither --object nor --all the first object, Body, is exported, and the suffix .txt
    // gives way to .ept.
    const Outcome first = Run("export " + sceneArgument + " -o '" + temp.File("first.txt").string() + "'");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, temp.File("first.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("first.ept"), PointFileBytes(FirstFrame));

    // With --all the name after -o is a folder, which gets one file named after each object.
    const Outcome all = Run("export " + sceneArgument + " --all -o '" + temp.File("all").string() + "'");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, temp.File("all/Body.ept").string() + ": 2 points\n" +
                           temp.File("all/Head.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("all/Head.ept"), PointFileBytes(SecondFrame));

    // Without -o the program has to ask for a file; the empty input ends that question at once
    // instead of leaving the test waiting at a terminal.
    const Outcome unanswered = Run("export " + sceneArgument + " --object Head </dev/null");
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_EQ(unanswered.err, "ept: Head: no point file chosen, nothing written (name one with -o)\n");

    EXPECT_EQ(Run("export " + sceneArgument + " --object Head --all").exitCode, 2);  // a usage error
    // The contents decide, not the suffix: a file named .obj that holds no OBJ text is refused.
    const Outcome notObj = Run("export '" + temp.WriteBytes("notes.obj", "hello\n").string() + "' -o x.ept");
    EXPECT_EQ(notObj.exitCode, 1);
    EXPECT_EQ(notObj.err,
              "ept: " + temp.File("notes.obj").string() + ": neither a saved scene nor an OBJ file\n");
}

// A saved scene is a SCENE as well: a group nested in it exports by name.
TEST_F(EptCliTest, ExportTakesASavedScene) {
    EptDocument* document = hostapp::scene::CreateDocument();
    EptObject* rig = hostapp::scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Rig");
    hostapp::scene::AddObject(document, rig, EPT_OBJECT_MESH, "Arm", FirstFrame);
    hostapp::scene::AddObject(document, rig, EPT_OBJECT_MESH, "Leg", SecondFrame);
    std::string error;
    ASSERT_TRUE(hostapp::SaveScene(document, temp.File("rig.eptscene").string(), error)) << error;
    // The ept run reads the file alone, so the document can go once it is saved. This fixture has
    // no host clean-up of its own, so the test frees what it made.
    hostapp::scene::FreeDocument(document);

    // For a group -o names a folder: Arm and Leg get a file each, Rig itself none.
    const Outcome outcome = Run("export '" + temp.File("rig.eptscene").string() + "' --object Rig -o '" +
                                temp.File("rig").string() + "'");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, temp.File("rig/Arm.ept").string() + ": 2 points\n" +
                               temp.File("rig/Leg.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("rig/Leg.ept"), PointFileBytes(SecondFrame));
}

}  // namespace
