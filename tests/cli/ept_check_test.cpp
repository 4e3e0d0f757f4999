// ept check from the outside: the built program, the built module's track filler giving the order,
// a fixture folder's report as a table and as JSON, a mesh whose count differs, a folder that plays
// as expected, and the misuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"

namespace {

using Outcome = ept_test::EptOutcome;

// Puts out the lowest byte first whatever the host's byte order: 3 becomes the bytes 3, 0, 0, 0.
// The result is four bytes long for any value.
std::string Little(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}

// A point file of count points whose file holds `values` coordinates.
std::string PointFileBytes(int32_t count, int values) {
    // The count is written as given and not compared with the values, so a test can promise more
    // than the file holds. With (3, 9) the file has 4 + 9 * 4 = 40 bytes; with (3, 4) it still
    // says 3 points but has only 4 + 4 * 4 = 20.
    std::string bytes = Little(static_cast<uint32_t>(count));
    for (int i = 0; i < values; ++i) bytes += Little(0x3F800000);
    return bytes;
}

class EptCheckTest : public ::testing::Test {
protected:
    Outcome Run(const std::string& arguments) { return ept_test::RunEpt(arguments, temp); }

    // The quotes keep a path with spaces in one argument. It serves for files as well as folders,
    // and for names that were never created.
    std::string Folder(const std::string& name) { return "'" + temp.File(name).string() + "'"; }

    ept_test::TempDir temp;
};

TEST_F(EptCheckTest, TheFixtureFolderIsReportedInTheFillersOwnOrder) {
    const std::string good = PointFileBytes(3, 9);
    // Listed A, B, C with one number: the filler's heapsort plays them B, C, A.
    for (const char* name : {"A_1.ept", "B_1.ept", "C_1.ept", "w_2.ept", "w_3.ept", "w_5.ept"}) {
        temp.WriteBytes(std::string("cache/") + name, good);
    }
    temp.WriteBytes("cache/w_4.ept", PointFileBytes(3, 4));  // truncated
    temp.WriteBytes("cache/w_6.EPT", good);                  // skipped by the filler
    temp.WriteBytes("cache/notes.txt", "notes");

    const Outcome table = Run("check " + Folder("cache"));
    // A finding sets exit code 1 but is no error: the report goes to standard output and standard
    // error stays empty.
    EXPECT_EQ(table.exitCode, 1) << table.err;
    EXPECT_EQ(table.err, "");
    // Searched for as one block, so the rows must follow each other in just this order with
    // nothing between them. Frames count from 0 in playing order, apart from the number in the
    // name: w_2.ept is frame 3 because three files numbered 1 come before it.
    const std::string rows =
        "frame  number  file     points  bytes  findings\n"
        "    0       1  B_1.ept       3     40  number-repeats\n"
        "    1       1  C_1.ept       3     40  number-repeats\n"
        "    2       1  A_1.ept       3     40  number-repeats\n"
        "    3       2  w_2.ept       3     40\n"
        "    4       3  w_3.ept       3     40\n"
        "    5       4  w_4.ept       3     20  truncated\n"
        "    6       5  w_5.ept       3     40\n";
    EXPECT_NE(table.out.find(rows), std::string::npos) << table.out;
    EXPECT_NE(table.out.find(
                  "  ! number 1 repeats: B_1.ept plays first (frame 0), C_1.ept (frame 1), then A_1.ept"),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("  ! w_6.EPT: suffix \"EPT\""), std::string::npos) << table.out;
    // The three findings are the repeated number 1, counted once for its three files, the
    // truncated w_4.ept and the skipped w_6.EPT. The skipped file is not among the 7 point files,
    // while the truncated one still takes up a frame.
    EXPECT_TRUE(
        table.out.ends_with("\nverdict: 3 findings change what plays (7 frames from 7 point files)\n"))
        << table.out;

    const Outcome json = Run("check --json " + Folder("cache"));
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    // Stops the test on a wrong size, since the lines below index the array and a const json array
    // does not check its index.
    ASSERT_EQ(report["files"].size(), 7u);
    EXPECT_EQ(report["files"][0]["name"], "B_1.ept");
    EXPECT_EQ(report["files"][6]["frame"], 6);
    EXPECT_EQ(report["findings"].size(), 3u);
    EXPECT_EQ(report["exit_code"], 1);
}

TEST_F(EptCheckTest, AMeshTellsWhichFilesItsTrackCannotPlay) {
    temp.WriteBytes("scene.obj", "o Cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    temp.WriteBytes("cache/a_1.ept", PointFileBytes(3, 9));
    temp.WriteBytes("cache/a_2.ept", PointFileBytes(3, 9));
    // Complete for its 4 points (12 coordinates), so only the count sets it apart.
    temp.WriteBytes("cache/a_3.ept", PointFileBytes(4, 12));

    // With no mesh the majority is the yardstick: two of the three files hold 3 points, so the one
    // with 4 is reported.
    const Outcome without = Run("check " + Folder("cache"));
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_NE(without.out.find("a_3.ept: 4 points where most files hold 3"), std::string::npos)
        << without.out;
    EXPECT_EQ(without.out.find("the mesh"), std::string::npos) << without.out;

    const Outcome with = Run("check " + Folder("cache") + " --mesh " + Folder("scene.obj"));
    EXPECT_EQ(with.exitCode, 1) << with.err;
    EXPECT_NE(with.out.find("(mesh: 3 points)"), std::string::npos) << with.out;
    EXPECT_NE(with.out.find("a_3.ept: 4 points where the mesh has 3: its key writes nothing"),
              std::string::npos)
        << with.out;
}

TEST_F(EptCheckTest, AFolderThatPlaysAsExpectedExitsZero) {
    // The numbers go up in tens, and the gaps are no finding: three files give three frames. A
    // mesh of two vertices without faces is enough to match the 2 points in each file.
    for (const char* name : {"walk_0010.ept", "walk_0020.ept", "walk_0030.ept"}) {
        temp.WriteBytes(std::string("cache/") + name, PointFileBytes(2, 6));
    }
    temp.WriteBytes("scene.obj", "v 0 0 0\nv 1 0 0\n");
    const Outcome outcome = Run("check " + Folder("cache") + " --mesh " + Folder("scene.obj"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.ends_with("\nverdict: plays as expected: 3 frames from 3 point files\n"))
        << outcome.out;
}

// Exit 1 would read as a finding, so whatever keeps the report from being made exits 2.
TEST_F(EptCheckTest, NoReportMeansExitTwoAndOneLine) {
    // A good point file, so that the mesh cases can fail only over the mesh.
    temp.WriteBytes("cache/a_1.ept", PointFileBytes(1, 3));
    temp.WriteBytes("file.txt", "not a folder");
    const struct {
        const char* what;
        std::string arguments;
        int exitCode;
        std::string err;  // a part of it
    } cases[] = {
        {"no folder", "check", 2, "CACHE_DIR is required"},
        {"a missing folder", "check " + Folder("missing"), 2,
         temp.File("missing").string() + ": no such folder"},
        {"a file for a folder", "check " + Folder("file.txt"), 2, "file.txt: is not a folder"},
        {"a missing mesh", "check " + Folder("cache") + " --mesh " + Folder("none.obj"), 2,
         "none.obj: no such file"},
        {"a mesh that is no OBJ", "check " + Folder("cache") + " --mesh " + Folder("cache/a_1.ept"), 2,
         "neither a saved scene nor an OBJ file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    }
    // Asking for help is no misuse, so it exits 0 and answers on standard output.
    const Outcome help = Run("check --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--mesh"), std::string::npos);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
}

}  // namespace
