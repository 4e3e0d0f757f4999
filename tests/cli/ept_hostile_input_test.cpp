// Hostile input from saved scenes and awkward targets, through ept as a person runs it: keys that
// name no file or a name cut by a NUL, a mesh without points, targets that are pipes. Each gets a
// well-defined outcome, never a success for a job done only in part, and nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class EptHostileInputTest : public SquareCacheTest {};

// A key of a saved scene whose file name is empty reads its folder, and one whose name holds a NUL
// would read the name before it: neither plays its points, and play says so and fails.
TEST_F(EptHostileInputTest, KeysThatNameNoFileOrANameCutByANulAreNotThere) {
    const std::string scene = Fill();
    const std::string saved = ReadFileBytes(scene);
    const struct {
        const char* what;
        std::string from, to;
        std::string line;  // after "ept: "
    } cases[] = {
        {"an empty file name", "\"sq_0001.ept\"", "\"\"",
         "Sq: a key names no point file: 2 of 3 frames do not play their keys' points; to give it one: ept "
         "browse " +
             scene + " --key 1 --choose FILE\n"},
        {"a NUL in the file name", "\"sq_0002.ept\"", "\"sq_0002.ept\\u0000junk\"",
         "\"" + cache +
             "/sq_0002.ept\\0junk\": no such point file, nor found by the search beside the scene: 2 "
             "of 3 frames do not play their keys' points; to give the track its folder: ept browse " +
             scene + " --sequence --choose DIR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(scene, Replaced(saved, c.from, c.to));
        const EptOutcome played = Run("play " + Quoted(scene));
        EXPECT_EQ(played.exitCode, 1);
        EXPECT_EQ(played.err, "ept: " + c.line);
    }
    // ept scene marks the key whose name holds a NUL as not there.
    const EptOutcome shown = Run("scene " + Quoted(scene));
    EXPECT_NE(shown.out.find("\"sq_0002.ept\\0junk\" (not there)"), std::string::npos) << shown.out;
    EXPECT_NE(Run("scene --json " + Quoted(scene)).out.find("\"found\": false"), std::string::npos);
}

// A mesh without points is drawn as nothing, by view as by play, whole and exit 0.
TEST_F(EptHostileInputTest, AMeshWithoutPointsIsDrawnAsNothing) {
    const std::string empty = temp.WriteBytes("empty.obj", "o Empty\n").string();
    const EptOutcome viewed =
        Run("view " + Quoted(empty) + " --frames 0:2 -o " + Quoted(temp.File("e.html")));
    EXPECT_EQ(viewed.exitCode, 0) << viewed.err;
    EXPECT_NE(viewed.out.find("3 frames of 0 points"), std::string::npos) << viewed.out;
    EXPECT_TRUE(temp.Exists("e.html"));
    const EptOutcome played =
        Run("play " + Quoted(empty) + " --frames 0:2 --out " + Quoted(temp.File("out")));
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(LeftBehind(temp.Path()), std::vector<std::string>{});
}

// A pipe as a target would make the open wait for a reader that never comes: it is refused at once,
// as a pipe given to read is.
TEST_F(EptHostileInputTest, APipeAsTheTargetIsRefusedWithoutWaiting) {
    const std::string scene = Fill();
    for (const char* pipe : {"p.eptscene", "p.ept", "p.html"})
        ASSERT_EQ(::mkfifo(temp.File(pipe).c_str(), 0644), 0);
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"fill " + Quoted(obj) + " " + Quoted(cache) + " -o " + Quoted(temp.File("p.eptscene")),
         temp.File("p.eptscene").string() + ": cannot open for writing: not a regular file\n"},
        {"export " + Quoted(obj) + " -o " + Quoted(temp.File("p.ept")),
         temp.File("p.ept").string() + ": cannot open for writing: not a regular file\n"},
        {"view " + Quoted(scene) + " -o " + Quoted(temp.File("p.html")),
         temp.File("p.html").string() + ": cannot write the page: not a regular file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const EptOutcome refused = Run(c.arguments);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("ept: " + c.line), std::string::npos) << refused.err;
    }
    EXPECT_EQ(LeftBehind(temp.Path()), std::vector<std::string>{});
}

}  // namespace
