// ept convert --all-objects and ept fill --all-objects from the outside: OBJ frames holding two
// objects that move each their own way, a folder of point files per object, a scene filled from
// them, and the played-back frames of each object holding that object's own points of each frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/files/name_gate.h"
#include "app/jobs/convert_all_objects_job.h"
#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Points are compared by their exact coordinates, so the tests keep to whole numbers, which floats
// and the OBJ text both hold without rounding.
struct Point {
    float x, y, z;
};

// Two objects of one frame: a triangle that rises along z and a square that slides along x. The
// square's name holds a ":", which its files and folder write as "_".
std::vector<Point> Triangle(int frame) {
    // Every frame has its own z, so a frame stored or played under the wrong number is seen.
    const auto z = static_cast<float>(frame);
    return {{0, 0, z}, {1, 0, z}, {0, 1, z}};
}
std::vector<Point> Square(int frame) {
    // Frame 1 starts at x = 12 and frame 3 at 16. The triangle stays between 0 and 1, so points of
    // one object cannot pass for the other's.
    const float x = 10.0f + 2.0f * static_cast<float>(frame);
    return {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
}

// Writes a number in its shortest form, as playback does: std::to_string gives six decimals, so 12
// starts as "12.000000", loses its zeros to become "12." and then the point. For 0 the search
// stops at the point, which leaves "0". Values needing more than six decimals would be cut.
std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// One object as an OBJ file states it, and as playback writes it back: faces count its own points.
std::string ObjectText(const std::string& name, const std::vector<Point>& points, const std::string& face) {
    // The face line brings its own newline, so texts can be joined into one file.
    std::string text = "o " + name + "\n";
    for (const Point& p : points) text += "v " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
    return text + face;
}
std::string TriangleText(int frame) { return ObjectText("Flag", Triangle(frame), "f 1 2 3\n"); }
std::string SquareText(int frame) { return ObjectText("arm:left", Square(frame), "f 1 2 3 4\n"); }
// An OBJ frame's faces count all points of the file.
std::string FrameText(int frame) {
    // The triangle takes numbers 1 to 3, so the square's corners are 4 to 7 here, while
    // SquareText, which stands for a file of its own, counts them 1 to 4.
    return ObjectText("Flag", Triangle(frame), "f 1 2 3\n") +
           ObjectText("arm:left", Square(frame), "f 4 5 6 7\n");
}

// Reads a point file without the program's own reader: a 32-bit count, lowest byte first, then 12
// bytes for each point, x, y and z. Point 1 therefore has its words at 16, 20 and 24. at() throws
// on a file that is too short, which fails the test instead of reading past the end.
std::vector<Point> PointFilePoints(const fs::path& file) {
    const std::string bytes = ReadFileBytes(file);
    auto word = [&](std::size_t at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
        return value;
    };
    std::vector<Point> points(word(0));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {std::bit_cast<float>(word(4 + 12 * i)), std::bit_cast<float>(word(8 + 12 * i)),
                     std::bit_cast<float>(word(12 + 12 * i))};
    return points;
}

// The sizes are asserted first because the loop indexes expected by the length of got. A failed
// ASSERT leaves only this helper, so the calling test goes on. The floats are compared exactly, as
// conversion has no reason to change them.
void ExpectPoints(const std::vector<Point>& got, const std::vector<Point>& expected,
                  const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << what << " point " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << what << " point " << i;
        EXPECT_EQ(got[i].z, expected[i].z) << what << " point " << i;
    }
}

// Gives each test a folder of three good OBJ frames, numbered 1 to 3, and the name of a cache
// folder that the convert run itself has to create.
class EptAllObjectsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        frames = temp.MakeFolder("frames").string();
        // Numbered from 1 and zero-padded, as exporters number frames.
        for (int frame = 1; frame <= 3; ++frame)
            temp.WriteBytes("frames/walk_000" + std::to_string(frame) + ".obj", FrameText(frame));
        cache = temp.File("cache").string();
    }

    EptOutcome Run(const std::string& arguments) { return RunEpt(arguments, temp); }

    std::string frames;
    std::string cache;
};

TEST_F(EptAllObjectsTest, EachObjectPlaysItsOwnMotion) {
    const EptOutcome converted = Run("convert " + Quoted(frames) + " " + Quoted(cache) + " --all-objects");
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    std::string lines;
    for (const char* name : {"Flag", "arm_left"})
        for (int frame = 1; frame <= 3; ++frame) {
            const fs::path file =
                fs::path(cache) / name / (std::string(name) + "_000" + std::to_string(frame) + ".ept");
            ExpectPoints(PointFilePoints(file), name == std::string("Flag") ? Triangle(frame) : Square(frame),
                         file.string());
        }
    EXPECT_NE(
        converted.out.find((fs::path(cache) / "arm_left" / "arm_left_0002.ept").string() + ": 4 points\n"),
        std::string::npos)
        << converted.out;
    EXPECT_NE(converted.out.find("3 OBJ files, 6 mesh objects, 6 point files written\n"), std::string::npos)
        << converted.out;

    // The scene at rest, with a third object that has no folder: it is named and left as it is.
    const std::string scene = temp.WriteBytes("rest.obj", FrameText(0) + "o Extra\nv 5 5 5\n").string();
    const std::string saved = temp.File("rest.eptscene").string();
    const EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --all-objects");
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    EXPECT_EQ(filled.out, "Flag: point-cache track from " + (fs::path(cache) / "Flag").string() +
                              ": 3 keys, frames 0 to 2; the object has 1 point-cache track\n"
                              "arm:left: point-cache track from " +
                              (fs::path(cache) / "arm_left").string() +
                              ": 3 keys, frames 0 to 2; the object has 1 point-cache track\n" + saved +
                              ": scene saved\n");
    EXPECT_EQ(filled.err,
              "ept: " + cache + ": no folder of its name for 1 mesh object of 3: Extra; not filled\n");

    const std::string out = temp.File("played").string();
    const EptOutcome played = Run("play " + Quoted(saved) + " --per-object --out " + Quoted(out));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    for (int frame = 0; frame < 3; ++frame) {
        const std::string index = "_000" + std::to_string(frame) + ".obj";
        EXPECT_EQ(ReadFileBytes(fs::path(out) / ("Flag" + index)), TriangleText(frame + 1)) << frame;
        EXPECT_EQ(ReadFileBytes(fs::path(out) / ("arm_left" + index)), SquareText(frame + 1)) << frame;
    }
    EXPECT_FALSE(fs::exists(fs::path(out) / "Extra_0000.obj"));
}

TEST_F(EptAllObjectsTest, WhatCannotBeConvertedWholeIsToldAndFails) {
    struct Case {
        std::string file;
        std::string text;
        std::string says;
    } cases[] = {
        {"notes.obj", FrameText(4), "notes.obj (its name does not end in a number, as frames do)"},
        {"walk_-4.obj", FrameText(4), "walk_-4.obj (its name does not end in a number, as frames do)"},
        {"walk_0004.obj", "o Flag\nv 1 2 3\nvv\n", "walk_0004.obj (line 3: \"vv\" is not an OBJ statement)"},
        {"walk_0004.obj", "o Empty\nvt 0 0\n", "walk_0004.obj: Empty (has no points)"},
        {"walk_0004.obj", "o ..\nv 1 2 3\n", "walk_0004.obj: .. (its name gives no folder of its own)"},
        {"walk_0004.obj", "o Flag\nv 1 2 3\no Flag\nv 4 5 6\n",
         "Flag_0004.ept (walk_0004.obj: Flag overwritten by walk_0004.obj: Flag)"},
        {"other_0001.obj", FrameText(1),
         "Flag_0001.ept (other_0001.obj: Flag overwritten by walk_0001.obj: Flag)"},
    };
    for (const Case& c : cases) {
        const fs::path extra = temp.WriteBytes("frames/" + c.file, c.text);
        const EptOutcome outcome = Run("convert " + Quoted(frames) + " " + Quoted(cache) + " --all-objects");
        EXPECT_EQ(outcome.exitCode, 1) << c.file << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.file << "\n" << outcome.err;
        EXPECT_FALSE(fs::exists(temp.File(".._0004.ept"))) << "written beside the target folder";
        // The other files are converted all the same.
        EXPECT_TRUE(fs::exists(fs::path(cache) / "arm_left" / "arm_left_0003.ept")) << c.file;
        fs::remove(extra);
        fs::remove_all(cache);
    }
    // Files named without a number are told together, the first of them named.
    for (const char* file : {"take_a.obj", "take_b.obj", "take_c.obj"})
        temp.WriteBytes("frames/" + std::string(file), FrameText(4));
    const EptOutcome waves = Run("convert " + Quoted(frames) + " " + Quoted(cache) + " --all-objects");
    EXPECT_EQ(waves.exitCode, 1);
    EXPECT_NE(waves.err.find("; skipped: take_a.obj and 2 other files (their names do not end in a "
                             "number, as frames do)\n"),
              std::string::npos)
        << waves.err;
}

TEST_F(EptAllObjectsTest, AFillWithoutAnyFolderOrWithAFolderThatPlaysWrongSavesNothing) {
    ASSERT_EQ(Run("convert " + Quoted(frames) + " " + Quoted(cache) + " --all-objects").exitCode, 0);
    // This one path serves both fills below. The first names it with -o, and it is also where
    // scene.obj would be saved by default, so a single check covers both.
    const std::string saved = temp.File("scene.eptscene").string();

    const std::string strangers = temp.WriteBytes("strangers.obj", "o Other\nv 0 0 0\n").string();
    const EptOutcome none =
        Run("fill " + Quoted(strangers) + " " + Quoted(cache) + " --all-objects -o " + Quoted(saved));
    // With no object matched at all the run fails, unlike a fill where only some objects lack a
    // folder.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err,
              "ept: " + cache + ": no folder of its name for 1 mesh object of 1: Other; nothing filled\n");

    // The square's folder against a scene whose square has one point fewer: refused, the triangle
    // not saved either.
    const std::string scene =
        temp.WriteBytes("scene.obj", TriangleText(0) + "o arm:left\nv 0 0 0\nv 1 0 0\nv 1 1 0\n").string();
    // The triangle's folder would fit on its own. The square has three points in the scene and
    // four in its cache, and that refuses the whole fill.
    const EptOutcome refused = Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --all-objects");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("no track filled"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(saved));

    // One object and all objects cannot be asked for together; that is a usage error with exit
    // code 2, not the 1 of a fill that fails.
    const EptOutcome usage =
        Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --all-objects --object Flag");
    EXPECT_EQ(usage.exitCode, 2) << usage.err;
}

TEST(FrameNumberText, IsTheDigitsThatEndTheName) {
    const struct {
        const char* name;
        std::optional<std::string> number;
    } cases[] = {
        {"walk_0012.obj", "0012"},     {"take_2_15.obj", "15"},       {"0005.obj", "0005"},
        {"a_b.c_7.obj", "7"},          {"wave12.obj", "12"},          {"walk_.obj", std::nullopt},
        {"walk_-1.obj", std::nullopt}, {"walk_1a.obj", std::nullopt}, {"Cube000250.obj", "000250"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::jobs::FrameNumberText(c.name), c.number) << c.name;
    // An object the frame names keeps its name; one it does not is named by the frames in common.
    EXPECT_EQ(app::jobs::FrameObjectName("Flag", "walk_0012.obj"), "Flag");
    EXPECT_EQ(app::jobs::FrameObjectName("walk_0012", "/f/walk_0012.obj"), "walk");
    EXPECT_EQ(app::jobs::FrameObjectName("a.b12", "a.b12.obj"), "a.b");
}

TEST(GateFolderName, IsTheFileNameUnlessThatNamesNoFolderOfItsOwn) {
    const struct {
        const char* object;
        std::optional<std::string> folder;
    } cases[] = {
        {"arm:left", "arm_left"}, {"", "unnamed"},      {".hidden", ".hidden"},
        {"...", "..."},           {"..", std::nullopt}, {".", std::nullopt},
    };
    for (const auto& c : cases) {
        const app::GatedName gated = app::GateFolderName(c.object);
        EXPECT_EQ(gated ? std::optional<std::string>(gated.component) : std::nullopt, c.folder) << c.object;
    }
}

}  // namespace

namespace {

// Blender numbers its frames without a "_": scene1.obj ... scene12.obj. Their point files get one
// width of number after a "_", so that they play in the order of the frames with no renumbering.
TEST_F(EptAllObjectsTest, FramesNumberedWithoutAnUnderscorePlayInTheirOrder) {
    const std::string blender = temp.MakeFolder("blender").string();
    for (int frame = 1; frame <= 12; ++frame)
        temp.WriteBytes("blender/scene" + std::to_string(frame) + ".obj", FrameText(frame));
    const EptOutcome converted = Run("convert " + Quoted(blender) + " " + Quoted(cache) + " --all-objects");
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    for (int frame : {1, 9, 12}) {
        const std::string number = (frame < 10 ? "_0" : "_") + std::to_string(frame) + ".ept";
        ExpectPoints(PointFilePoints(fs::path(cache) / "Flag" / ("Flag" + number)), Triangle(frame),
                     "Flag" + number);
    }
    const std::string scene = (fs::path(blender) / "scene1.obj").string();
    ASSERT_EQ(Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --all-objects").exitCode, 0);
    const std::string out = temp.File("played").string();
    ASSERT_EQ(Run("play " + Quoted(temp.File("blender/scene1.eptscene").string()) + " --out " + Quoted(out) +
                  " --per-object")
                  .exitCode,
              0);
    for (int frame : {0, 8, 9, 11}) {
        char name[32];
        std::snprintf(name, sizeof name, "Flag_%04d.obj", frame);
        EXPECT_EQ(ReadFileBytes(fs::path(out) / name), TriangleText(frame + 1)) << name;
    }
}

// Frames that name no object (only "v" and "f", or a "g" alone) hold one object all the same: it
// gets one folder, named as the frames are, never one folder a frame; the fill from a frame finds it.
TEST_F(EptAllObjectsTest, FramesThatNameNoObjectAreOneObject) {
    for (const char* statement : {"", "g body\n"}) {
        SCOPED_TRACE(statement);
        const fs::path unnamed = temp.MakeFolder("unnamed");
        for (int frame = 1; frame <= 5; ++frame) {
            std::string text = statement;
            for (const Point& p : Triangle(frame))
                text += "v " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
            WriteFileBytes(unnamed / ("walk_000" + std::to_string(frame) + ".obj"), text + "f 1 2 3\n");
        }
        const EptOutcome converted =
            Run("convert " + Quoted(unnamed.string()) + " " + Quoted(cache) + " --all-objects");
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        EXPECT_NE(converted.out.find("5 OBJ files, 5 mesh objects, 5 point files written"), std::string::npos)
            << converted.out;
        EXPECT_EQ(Entries(cache), std::vector<std::string>{"walk"});
        EXPECT_EQ(Entries(fs::path(cache) / "walk").size(), 5u);

        const std::string scene = (unnamed / "walk_0001.obj").string();
        const EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --all-objects");
        ASSERT_EQ(filled.exitCode, 0) << filled.err;
        EXPECT_NE(filled.out.find("5 keys, frames 0 to 4"), std::string::npos) << filled.out;
        fs::remove_all(unnamed);
        fs::remove_all(cache);
    }
}

}  // namespace

namespace {

// ept check of the folder convert --all-objects wrote checks each object's folder, each against its
// own mesh of the scene given, and says so.
TEST_F(EptAllObjectsTest, CheckOfAFolderOfObjectFoldersChecksEach) {
    ASSERT_EQ(Run("convert " + Quoted(frames) + " " + Quoted(cache) + " --all-objects").exitCode, 0);
    const EptOutcome checked = Run("check " + Quoted(cache));
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out.substr(0, checked.out.find('\n')),
              cache +
                  ": no point files, but 2 object folders (as convert --all-objects writes them); each is "
                  "checked");
    for (const char* object : {"Flag", "arm_left"})
        EXPECT_NE(checked.out.find("folder " + (fs::path(cache) / object).string() + "\n"), std::string::npos)
            << checked.out;

    // Against the scene, each folder meets its own mesh: one that moved to another count is found.
    const std::string scene =
        temp.WriteBytes("rest.obj", TriangleText(0) + "o arm:left\nv 0 0 0\nv 1 0 0\nv 1 1 0\n").string();
    const EptOutcome against = Run("check " + Quoted(cache) + " --mesh " + Quoted(scene) + " --json");
    EXPECT_EQ(against.exitCode, 1) << against.err;
    EXPECT_NE(against.out.find("\"object_folders\""), std::string::npos) << against.out;
    EXPECT_NE(against.out.find("\"mesh_points\": 3"), std::string::npos) << against.out;
    EXPECT_NE(against.out.find("count-differs-from-mesh"), std::string::npos) << against.out;
}

}  // namespace
