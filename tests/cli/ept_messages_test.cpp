// The lines ept gives where a file cannot be had: each names the file and says what is wrong in
// words a person knows, once.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Runs ept as a user would and compares what it prints with the exact text expected. Each test
// starts from a scene filled anew in the temporary folder, spoils one thing about a file or its
// name, and then reads the exit code, standard output and standard error. The first test covers
// files that cannot be opened or named, the second names that hold a newline, the third a saved
// key that holds a path. Since whole messages are compared, a change to ept's wording has to be
// made here too.
class EptMessagesTest : public SquareCacheTest {
protected:
    void SetUp() override {
        SquareCacheTest::SetUp();
        scene = Fill();
    }

    std::string scene;
};

TEST_F(EptMessagesTest, OneLineNamingTheFileAndWhatIsWrong) {
    // Each link points at the other, so following either one never reaches a file.
    fs::create_symlink("loop_b", temp.File("loop_a"));
    fs::create_symlink("loop_a", temp.File("loop_b"));
    const std::string loop = temp.File("loop_a").string();
    // 304 characters with the extension, over the 255 that common file systems allow for one name.
    const std::string longName = temp.File(std::string(300, 'n') + ".obj").string();
    // A folder takes the very name that play is to write, so opening it for writing fails even for
    // a user with full rights.
    temp.MakeFolder("out/Sq.pc2");
    const std::string pc2 = temp.File("out/Sq.pc2").string();
    temp.WriteBytes("-dashed.obj", SquareObj());
    struct Case {
        std::string arguments;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"play " + Quoted(loop), 1, "ept: " + loop + ": a loop of symbolic links\n"},
        {"scene " + Quoted(longName), 1, "ept: " + longName + ": name too long\n"},
        {"play " + Quoted(scene) + " --format pc2 --out " + Quoted(temp.File("out").string()), 1,
         "ept: " + pc2 + ": cannot open for writing: Is a directory\n"},
        {"cd " + Quoted(temp.Path().string()) + " && " + Quoted(EPT_EPT_PROGRAM) + " scene -dashed.obj", 2,
         "ept: scene: SCENE is required (-dashed.obj is a file: put -- "
         "before a file name that begins with \"-\") (see ept scene --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Run puts the program before its arguments, so a line that must begin with another shell
        // command follows a silenced --help; the exit code is that of the last command.
        EptOutcome run =
            c.arguments.starts_with("cd ") ? Run("--help >/dev/null; " + c.arguments) : Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(EptMessagesTest, NameHoldingANewlineIsQuoted) {
    temp.WriteBytes("objs/two\nlines_0000.obj", SquareObj());
    EptOutcome converted =
        Run("convert " + Quoted(temp.File("objs").string()) + " " + Quoted(temp.File("points").string()));
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    // Only the first line is compared, its newline included; with no newline in the output, npos +
    // 1 wraps to 0 and the empty text fails the comparison.
    EXPECT_EQ(converted.out.substr(0, converted.out.find('\n') + 1),
              "\"" + temp.File("points").string() + "/two\\nlines_0000.ept\": 4 points\n");

    // Every command that names the file, the folder or the scene keeps each of its lines whole.
    temp.WriteBytes("objs/bad\nname.OBJ", SquareObj());
    const std::string objs = Quoted(temp.File("objs").string());
    const std::string points = Quoted(temp.File("points").string());
    const std::string named = Quoted(temp.File("new\nscene.eptscene").string());
    const std::string out = Quoted(temp.File("out\nfolder").string());
    // The order matters: convert makes the points that fill reads, fill saves the scene that the
    // later commands open, and the last entry moves the points away before playing it.
    const std::vector<std::string> commands = {
        "convert " + objs + " " + points,
        "check " + points,
        "fill " + Quoted(temp.File("sq.obj").string()) + " " + points + " -o " + named,
        "scene " + named,
        "play " + named + " --format pc2 --out " + out,
        "view " + named + " -o " + Quoted(temp.File("page\nview.html").string()),
        "mv " + points + " " + Quoted(temp.File("moved\npoints").string()) + " && " +
            Quoted(EPT_EPT_PROGRAM) + " play " + named,
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const EptOutcome run =
            command.starts_with("mv ") ? Run("--help >/dev/null; " + command) : Run(command);
        for (const std::string& said : {run.out, run.err}) {
            for (const char* part :
                 {"two\nlines", "bad\nname", "new\nscene", "out\nfolder", "page\nview", "moved\npoints"})
                EXPECT_EQ(said.find(part), std::string::npos) << said;
        }
        // An escaped newline must appear in one of the streams, so a command that printed nothing
        // would not pass.
        EXPECT_NE((run.out + run.err).find("\\n"), std::string::npos) << run.out << run.err;
    }
}

TEST_F(EptMessagesTest, KeyNamingAPathIsOneLine) {
    nlohmann::json saved = nlohmann::json::parse(temp.ReadBytes("sq.eptscene"));
    const std::string path = temp.File("elsewhere/sq_0001.ept").string();
    // Key 1 held a bare file name; it now gets a full path into a folder this test never makes.
    saved["objects"][0]["tracks"][0]["sequences"][0]["keys"][1]["parameters"]["1000"] = path;
    const std::string edited = temp.WriteBytes("edited.eptscene", saved.dump()).string();
    EptOutcome played = Run("play " + Quoted(edited));
    EXPECT_EQ(played.err, "ept: " + path +
                              ": a key names a path, not a file's name; the file search found "
                              "sq_0001.ept in " +
                              temp.File("cache").string() + ", which the track now plays from\n");
}

}  // namespace
