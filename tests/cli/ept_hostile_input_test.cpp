// Hostile input from saved scenes and awkward targets, through ept as a person runs it: keys that
// name no file or a name cut by a NUL, a mesh without points, targets that are pipes. Each gets a
// well-defined outcome, never a success for a job done only in part, and nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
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

// Outputs past what their files keep, or inputs that say nothing they can read: each refused with
// one line at once, nothing written, where the page grew for minutes, the start frame was rounded
// to another frame and the point was read as 0.
TEST_F(EptHostileInputTest, WhatAnOutputCannotKeepOrAnInputDoesNotSayIsRefusedWithOneLine) {
    const std::string scene = Fill();
    const std::string page = temp.File("page.html").string();
    const std::string out = temp.File("out").string();
    temp.WriteBytes("letters.obj", "o Sq\nv 0 0 0\nv x y z\n");
    const struct {
        std::string arguments;
        int exitCode;
        std::string line;  // after "ept: ", the page's least bytes as N
    } cases[] = {
        {"view " + Quoted(scene) + " --frames 0:1e9 -o " + Quoted(page), 2,
         "view: " + page +
             ": 1000000001 frames of 4 points make a page of at least N bytes, more than --max-size "
             "4294967296; at most N frames fit (--frames 0:N, or --step N) (see ept view --help)\n"},
        {"view " + Quoted(scene) + " --max-size 1KiB -o " + Quoted(page), 2,
         "view: " + page +
             ": 3 frames of 4 points make a page of at least N bytes, more than --max-size 1024; not one "
             "frame "
             "fits (give a larger --max-size) (see ept view --help)\n"},
        {"play " + Quoted(scene) + " --format pc2 --start-frame 16777217 --out " + Quoted(out), 2,
         "play: --start-frame: 16777217: give a frame number between -16777216 and 16777216, which PC2 "
         "files keep exactly (see ept play --help)\n"},
        {"play " + Quoted(scene) + " --format mdd --start-frame -8388609 --out " + Quoted(out), 2,
         "play: --start-frame: -8388609: give a frame number between -8388608 and 8388608, which MDD "
         "files keep exactly (see ept play --help)\n"},
        {"play " + Quoted(scene) + " --format gltf --start-frame 1e7 --out " + Quoted(out), 2,
         "play: --start-frame: 10000000: give a frame number between -8388608 and 8388608, which glTF "
         "files keep exactly (see ept play --help)\n"},
        {"export " + Quoted(temp.File("letters.obj").string()) + " -o " + Quoted(temp.File("l.ept").string()),
         1, temp.File("letters.obj").string() + ": line 3: the coordinate x is not a number\n"},
    };
    // The page's least bytes, and so the frames that fit, follow the page's template, which changes
    // with the page: N in the line, and the frames told checked against each other.
    const auto withoutBytes = [](std::string err) {
        for (const std::string before : {"at least ", "at most ", "(--frames 0:", "--step "})
            if (const std::size_t at = err.find(before); at != std::string::npos)
                err.replace(at + before.size(),
                            err.find_first_not_of("0123456789", at + before.size()) - at - before.size(),
                            "N");
        return err;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const EptOutcome refused = Run(c.arguments);
        EXPECT_EQ(refused.exitCode, c.exitCode);
        EXPECT_NE(withoutBytes(refused.err).find("ept: " + c.line), std::string::npos)
            << withoutBytes(refused.err);
    }
    EXPECT_FALSE(temp.Exists("page.html") || temp.Exists("out") || temp.Exists("l.ept"));
    // The frames that fit from frame 0, and the step that spreads as many over the frames asked.
    const std::string many = Run("view " + Quoted(scene) + " --frames 0:1e9 -o " + Quoted(page)).err;
    double fit = 0, last = 0, step = 0;
    ASSERT_EQ(std::sscanf(many.substr(many.find("at most ")).c_str(),
                          "at most %lf frames fit (--frames 0:%lf, or --step %lf", &fit, &last, &step),
              3)
        << many;
    EXPECT_EQ(last, fit - 1);
    EXPECT_EQ(step, std::ceil(1000000001 / fit));
    EXPECT_GT(fit, 1e7);  // a frame of 4 points takes some hundred bytes at the least

    // A page that packs worse than the least its frames can take passes its most bytes as it is
    // written: it fails there, the frames that fit counted, and nothing is left behind.
    const std::string least = "make a page of at least ";
    const std::string told = Run("view " + Quoted(scene) + " --max-size 1 -o " + Quoted(page)).err;
    ASSERT_NE(told.find(least), std::string::npos) << told;
    const std::string most =
        told.substr(told.find(least) + least.size(), told.find(" bytes") - told.find(least) - least.size());
    const EptOutcome passed = Run("view " + Quoted(scene) + " --max-size " + most + " -o " + Quoted(page));
    EXPECT_EQ(passed.exitCode, 1);
    EXPECT_NE(passed.err.find("more than --max-size " + most + "; "), std::string::npos) << passed.err;
    EXPECT_EQ(passed.err.find("see ept view --help"), std::string::npos) << passed.err;
    EXPECT_FALSE(temp.Exists("page.html"));
    EXPECT_EQ(LeftBehind(temp.Path()), std::vector<std::string>{});
    // Within it, the page is written.
    EXPECT_EQ(Run("view " + Quoted(scene) + " --max-size 4MB -o " + Quoted(page)).exitCode, 0);
    EXPECT_TRUE(temp.Exists("page.html"));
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
