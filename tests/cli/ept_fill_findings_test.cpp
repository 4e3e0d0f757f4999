// ept fill (and play or view with --cache) run the folder check before anything is saved, and ept
// renumber gives frames named wave1 ... wave12 the names the track filler plays in numeric order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Only the last part of each path is kept, for files and folders alike directly inside the folder.
// Being a set, the result does not depend on the order in which the directory is walked, so two
// listings can be compared with ==.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Each test gets a square mesh on disk and the path where a fill of it is saved. The point files
// differ from test to test, so every test writes its own folder of them.
class EptFillFindingsTest : public EptTest {
protected:
    void SetUp() override {
        // The base class's set-up has to be called by hand, since this override replaces it.
        EptTest::SetUp();
        scene = temp.WriteBytes("sq.obj", SquareObj()).string();
        // This only names the path and creates nothing. Fill is run without an output argument and
        // puts its scene here, beside sq.obj, so whether this file exists tells whether a fill
        // saved.
        saved = temp.File("sq.eptscene").string();
    }

    std::string scene, saved;
};

TEST_F(EptFillFindingsTest, AFolderThatPlaysWrongIsRefusedUnlessForced) {
    const std::string cache = temp.MakeFolder("cache").string();
    // One good file and two that are wrong in different ways: sq_0001 holds 3 points and says so,
    // while sq_0002 announces 4 but holds 2.
    temp.WriteBytes("cache/sq_0000.ept", SquarePointFile(0));
    temp.WriteBytes("cache/sq_0001.ept", SquarePointFile(1, 3));
    temp.WriteBytes("cache/sq_0002.ept", SquarePointFile(2, 4, 2));

    EptOutcome refused = Run("fill " + Quoted(scene) + " " + Quoted(cache));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    // The whole text is compared, so wording and order both count. sq_0001 gives two findings, one
    // against the other files and one against the mesh, and sq_0002 gives one, hence 3 findings
    // from two bad files. For sq_0002, a 4-byte count and 12 bytes a point make 4 + 2 * 12 = 28
    // bytes where 4 + 4 * 12 = 52 are needed; the 2 absent points are the 6 coordinates read as 0.
    EXPECT_EQ(refused.err,
              "ept: " + cache +
                  "/sq_0001.ept: 3 points where most files hold 4: on an object that fits the "
                  "others, its key writes nothing\n"
                  "ept: " +
                  cache +
                  "/sq_0001.ept: 3 points where the mesh has 4: its key writes nothing\n"
                  "ept: " +
                  cache +
                  "/sq_0002.ept: announces 4 points, holds 2: 28 bytes where its count of 4 needs 52: 6 "
                  "coordinates read as 0\n"
                  "ept: " +
                  cache +
                  ": 3 findings change what plays (3 frames from 3 point files): no track filled "
                  "(ept check " +
                  cache + " tells more; --force fills anyway)\n");
    EXPECT_FALSE(fs::exists(saved)) << "nothing saved";

    // play and view with --cache refuse the same way, before anything plays.
    for (const std::string command : {"play", "view"}) {
        EptOutcome played = Run(command + " " + Quoted(scene) + " --cache " + Quoted(cache));
        EXPECT_EQ(played.exitCode, 1) << command;
        // Comparing with the text fill gave ties the three commands to one message, down to the
        // closing line about no track filled.
        EXPECT_EQ(played.err, refused.err) << command;
        EXPECT_EQ(played.out.find("played"), std::string::npos) << played.out;
    }
    EXPECT_FALSE(temp.Exists("sq.html"));

    EptOutcome forced = Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --force");
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.err, "");
    // The refused fill above left no file here, so this one can only come from a forced run.
    EXPECT_TRUE(fs::exists(saved));
    // Forced, it plays, and what does not play as its keys promise is told and exits 1.
    EptOutcome played = Run("play " + Quoted(scene) + " --cache " + Quoted(cache) + " --force");
    // Force gets past the folder check but does not make the result count as good: fill --force
    // exits 0, while play --force plays all 3 frames and still exits 1.
    EXPECT_EQ(played.exitCode, 1);
    EXPECT_NE(played.out.find("played 3 frames"), std::string::npos) << played.out;
    EXPECT_NE(played.err.find("do not play their keys' points"), std::string::npos) << played.err;
}

TEST_F(EptFillFindingsTest, FilesOfOneKindOfFindingAreOneLine) {
    const std::string cache = temp.MakeFolder("triangles").string();
    // All three files hold 3 points, so none differs from most of the others and only the finding
    // against the mesh's 4 points remains.
    for (int frame = 0; frame < 3; ++frame)
        temp.WriteBytes("triangles/sq_000" + std::to_string(frame) + ".ept",
                        SquarePointFile(float(frame), 3));
    const EptOutcome refused = Run("fill " + Quoted(scene) + " " + Quoted(cache));
    EXPECT_EQ(refused.exitCode, 1);
    const std::string first =
        "ept: " + cache +
        "/sq_0000.ept (and 2 other files alike): 3 points where the mesh has 4: its key writes "
        "nothing\n";
    EXPECT_EQ(refused.err.substr(0, first.size()), first) << refused.err;
    // Two line ends mean one line for the three files together and one closing line. A line per
    // file would make four.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 2) << refused.err;
}

TEST_F(EptFillFindingsTest, ConvertNamesRenumberForFramesNamedWithoutAnUnderscore) {
    for (const char* frame : {"wave1.obj", "wave2.obj", "wave10.obj", "still.obj"})
        temp.WriteBytes("frames/" + std::string(frame), SquareObj());
    const std::string cache = temp.File("waves").string();
    const EptOutcome converted = Run("convert " + Quoted(temp.File("frames").string()) + " " + Quoted(cache));
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    // The count is 3 of the 4 converted files because still has no number. The advice goes to the
    // error stream, yet the exit code stays 0 since the conversion itself succeeded.
    EXPECT_EQ(converted.err,
              "ept: " + cache +
                  ": 3 point files with a number but no \"_\" before it, which the track filler does "
                  "not read, so they would not play in their numeric order: ept renumber " +
                  cache + " renames them\n");
}

TEST_F(EptFillFindingsTest, RenumberPutsFramesNamedWithoutAnUnderscoreInNumericOrder) {
    // As another package's exporter names them: wave1.obj ... wave12.obj, converted.
    const fs::path cache = temp.MakeFolder("cache");
    // The frame number is also the value given to the file's points, so a played frame can later
    // be traced back to the file it came from.
    for (int frame = 1; frame <= 12; ++frame)
        temp.WriteBytes("cache/wave" + std::to_string(frame) + ".ept", SquarePointFile(float(frame)));

    EptOutcome checked = Run("check " + Quoted(cache.string()));
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.out.find("ept renumber " + cache.string() + " names it wave_0001.ept"),
              std::string::npos)
        << checked.out;
    EptOutcome refused = Run("fill " + Quoted(scene) + " " + Quoted(cache.string()));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("ept renumber"), std::string::npos) << refused.err;

    EptOutcome renumbered = Run("renumber " + Quoted(cache.string()));
    ASSERT_EQ(renumbered.exitCode, 0) << renumbered.err;
    EXPECT_EQ(renumbered.err, "");
    EXPECT_NE(renumbered.out.find("wave1.ept -> wave_0001.ept\n"), std::string::npos) << renumbered.out;
    EXPECT_NE(renumbered.out.find("wave12.ept -> wave_0012.ept\n"), std::string::npos) << renumbered.out;
    EXPECT_NE(renumbered.out.find(cache.string() + ": renamed 12 point files"), std::string::npos)
        << renumbered.out;
    std::set<std::string> expected;
    // Padding to four digits: 9 gives wave_0009 and 10 gives wave_0010.
    for (int frame = 1; frame <= 12; ++frame)
        expected.insert("wave_00" + std::string(frame < 10 ? "0" : "") + std::to_string(frame) + ".ept");
    EXPECT_EQ(Names(cache), expected);

    // Now the filler takes them, and frame k plays wave k + 1.
    ASSERT_EQ(Run("fill " + Quoted(scene) + " " + Quoted(cache.string())).exitCode, 0);
    const std::string out = temp.File("out").string();
    ASSERT_EQ(Run("play " + Quoted(saved) + " --out " + Quoted(out)).exitCode, 0);
    // Frames count from 0 and files from 1, so frame 9 must show the value 10. Sorted as text,
    // wave10 would follow wave1 and frame 1 would show 10 instead of 2, which these picks would
    // catch.
    for (int frame : {0, 1, 9, 11})
        EXPECT_NE(ReadFileBytes(fs::path(out) / ("Sq_00" + std::string(frame < 10 ? "0" : "") +
                                                 std::to_string(frame) + ".obj"))
                      .find("v 1 1 " + std::to_string(frame + 1) + "\n"),
                  std::string::npos)
            << frame;

    // Done once, there is nothing left to rename; --width sets the digits.
    EptOutcome again = Run("renumber " + Quoted(cache.string()));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("nothing to rename"), std::string::npos) << again.out;
    temp.WriteBytes("narrow/wave3.ept", SquarePointFile(3));
    ASSERT_EQ(Run("renumber " + Quoted(temp.File("narrow").string()) + " --width 2").exitCode, 0);
    EXPECT_TRUE(temp.Exists("narrow/wave_03.ept"));
}

TEST_F(EptFillFindingsTest, RenumberRenamesNothingWhenNamesCollide) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        // It ends in a line break, so the closing "nothing renamed" line can be appended directly.
        std::string err;  // after "ept: <folder>/"
    } cases[] = {
        {"two files, one new name",
         {"wave1.ept", "wave01.ept", "wave2.ept"},
         "wave1.ept: would become wave_0001.ept, as wave01.ept would\n"},
        {"a new name taken",
         {"wave_0002.ept", "wave2.ept", "wave3.ept"},
         "wave2.ept: would become wave_0002.ept, which is there already\n"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp.MakeFolder("case" + std::to_string(round++));
        // The contents are alike because only the names matter here.
        for (const std::string& name : c.files) WriteFileBytes(folder / name, SquarePointFile(0));
        const std::set<std::string> before = Names(folder);
        EptOutcome refused = Run("renumber " + Quoted(folder.string()));
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err,
                  "ept: " + (folder / c.err).string() + "ept: " + folder.string() + ": nothing renamed\n");
        // Renaming is all or nothing: wave2.ept in the first case and wave3.ept in the second have
        // free new names, yet they keep their old ones.
        EXPECT_EQ(Names(folder), before);
    }
    EptOutcome missing = Run("renumber " + Quoted(temp.File("nowhere").string()));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "ept: " + temp.File("nowhere").string() + ": no such folder\n");
}

}  // namespace
