// ept fill, play, view and demo from the outside: the built program with the built module, a square
// of four points whose point files move it along z, and every file checked as another package
// would read it (the PC2 and MDD decoders here are the test's own, not the host's).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Builds the word from four bytes by shifts, so the result does not depend on the byte order of
// the machine. The bytes 00 00 00 03 give 3 read as big-endian and 0x03000000 read as
// little-endian. Reading past the end throws from at() instead of returning stray memory.
uint32_t Read32(const std::string& bytes, std::size_t at, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended where
        // char is signed. 0x80 would widen to 0xFFFFFF80 and set bits that belong to the other
        // bytes.
        const uint32_t byte = static_cast<unsigned char>(bytes.at(at + i));
        value |= byte << (bigEndian ? 8 * (3 - i) : 8 * i);
    }
    return value;
}
// Takes the four bytes as the bits of a float and not as a number to convert: the word 0x3F000000
// is 0.5.
float ReadFloat(const std::string& bytes, std::size_t at, bool bigEndian) {
    return std::bit_cast<float>(Read32(bytes, at, bigEndian));
}

class EptPlaybackTest : public SquareCacheTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the next line copies obj and the tests use
        // the cache folder.
        SquareCacheTest::SetUp();
        scene = obj;
    }

    // The plain OBJ file, which has no point-cache track. A test must pass --cache, or fill first
    // and use the saved sq.eptscene, before play or view has something to play.
    std::string scene;
};

// Without -o, fill saves beside the OBJ file under the same stem, so sq.obj gives sq.eptscene. The
// output is compared whole, so one more line or a changed word fails the test.
TEST_F(EptPlaybackTest, FillSavesTheSceneWithTheTrackItMade) {
    EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache));
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    EXPECT_EQ(filled.err, "");
    const std::string saved = temp.File("sq.eptscene").string();
    EXPECT_EQ(filled.out, "Sq: point-cache track from " + cache +
                              ": 3 keys, frames 0 to 2; the object has 1 point-cache track\n" + saved +
                              ": scene saved\n");

    // A second fill adds a second track, as the filler does on every run; the person is told.
    const std::string again = temp.File("again.eptscene").string();
    // The input is now the saved scene, which already has one track, and -o sends the result to
    // another file.
    EptOutcome twice =
        Run("fill " + Quoted(saved) + " " + Quoted(cache) + " --object Sq -o " + Quoted(again));
    ASSERT_EQ(twice.exitCode, 0) << twice.err;
    EXPECT_NE(twice.out.find("the object has 2 point-cache tracks"), std::string::npos) << twice.out;
    // Reads the new file back, so the tracks are shown to be in the saved scene and not just in
    // what fill printed.
    EptOutcome shown = Run("scene --json " + Quoted(again));
    EXPECT_NE(shown.out.find("sq_0002.ept"), std::string::npos) << shown.out;
}

TEST_F(EptPlaybackTest, FillFailuresAreOneLine) {
    // The folder holds a file, but none with the suffix .ept, so the refusal comes from the suffix
    // and not from the folder being empty.
    temp.MakeFolder("empty");
    temp.WriteBytes("empty/notes.txt", "no point files here");
    struct Case {
        std::string arguments;
        // A command line that lacks an argument exits 2. One that is well formed but names a file,
        // folder or object that cannot be used exits 1.
        int exitCode;
        std::string says;
    } cases[] = {
        {"fill " + Quoted(scene) + " " + Quoted(temp.File("empty").string()), 1,
         "holds no point files (suffix .ept): no track made"},
        {"fill " + Quoted(temp.File("gone.obj").string()) + " " + Quoted(cache), 1, "gone.obj: no such file"},
        {"fill " + Quoted(scene) + " " + Quoted(temp.File("nowhere").string()), 1, "nowhere: no such folder"},
        {"fill " + Quoted(scene) + " " + Quoted(cache) + " --object Nobody", 1, "no object named \"Nobody\""},
        {"fill " + Quoted(scene), 2, "CACHE_DIR is required"},
    };
    for (const Case& c : cases) {
        EptOutcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.arguments << "\n" << outcome.err;
    }
    // This is where a fill of scene without -o would save, so none of the failed runs left a scene
    // behind.
    EXPECT_FALSE(temp.Exists("sq.eptscene"));
}

// A textured square as a modelling package exports it, frames converted, the scene filled and saved:
// the played frames carry its texture coordinates and faces naming them, and no normals.
TEST_F(EptPlaybackTest, TextureCoordinatesGoThroughConvertFillAndPlay) {
    // Each face corner is written point/texture/normal. The normal is given here so that the
    // played file, whose corners read 1/1 and so on, can show it dropped.
    const std::string textures = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
    for (int frame = 0; frame < 2; ++frame) {
        const std::string z = std::to_string(frame);
        // Frame 0 lies at z 0 and frame 1 at z 1, so a frame played halfway between them must lie
        // at 0.5, a value found in neither file.
        temp.WriteBytes("frames/sq_000" + z + ".obj", "o Sq\nv 0 0 " + z + "\nv 1 0 " + z + "\nv 1 1 " + z +
                                                          "\nv 0 1 " + z + "\n" + textures);
    }
    const std::string textured =
        temp.WriteBytes("textured.obj", "o Sq\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n" + textures).string();
    // The test does not make this folder; convert has to.
    const std::string points = temp.File("points").string();
    ASSERT_EQ(Run("convert " + Quoted(temp.File("frames").string()) + " " + Quoted(points)).exitCode, 0);
    const EptOutcome filled = Run("fill " + Quoted(textured) + " " + Quoted(points));
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    const std::string out = temp.File("played").string();
    const EptOutcome played = Run("play " + Quoted(temp.File("textured.eptscene").string()) +
                                  " --step 0.5 --format obj --out " + Quoted(out));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // With a step of 0.5, file 1 is frame 0.5, not key 1. Its z is halfway between 0 and 1, while
    // the texture coordinates and faces are those of the scene.
    EXPECT_EQ(ReadFileBytes(fs::path(out) / "Sq_0001.obj"),
              "o Sq\nv 0 0 0.5\nv 1 0 0.5\nv 1 1 0.5\nv 0 1 0.5\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 "
              "3/3 4/4\n");
}

// Keys at 0 to 2 with a step of 0.5 give the frames 0, 0.5, 1, 1.5 and 2. These are five files,
// numbered 0 to 4 by their place in the run and not by frame.
TEST_F(EptPlaybackTest, PlayWritesOBJFramesAtHalfSteps) {
    const std::string out = temp.File("frames").string();
    EptOutcome played =
        Run("play " + Quoted(scene) + " --cache " + Quoted(cache) + " --step 0.5 --out " + Quoted(out));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The text stops before the time taken, which differs from run to run.
    EXPECT_NE(played.out.find("played 5 frames in "), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("wrote 5 OBJ files of 1 animated object"), std::string::npos) << played.out;
    // The blend between keys 0 and 1, with the scene's face.
    EXPECT_EQ(ReadFileBytes(fs::path(out) / "Sq_0001.obj"),
              "o Sq\nv 0 0 0.5\nv 1 0 0.5\nv 1 1 0.5\nv 0 1 0.5\nf 1 2 3 4\n");
    EXPECT_TRUE(fs::exists(fs::path(out) / "Sq_0004.obj"));
    EXPECT_FALSE(fs::exists(fs::path(out) / "Sq_0005.obj"));

    // Without --out it only evaluates.
    EptOutcome evaluated = Run("play " + Quoted(scene) + " --cache " + Quoted(cache));
    ASSERT_EQ(evaluated.exitCode, 0) << evaluated.err;
    // Without --step the frames are one apart, so the same keys give three frames and not five.
    EXPECT_NE(evaluated.out.find("played 3 frames in "), std::string::npos) << evaluated.out;
    EXPECT_EQ(evaluated.out.find("wrote"), std::string::npos) << evaluated.out;
}

TEST_F(EptPlaybackTest, PlayWritesPC2AsOtherPackagesReadIt) {
    const std::string out = temp.File("pc2").string();
    EptOutcome played = Run("play " + Quoted(scene) + " --cache " + Quoted(cache) +
                            " --frames 0.5:2 --step 0.5 --format pc2 --out " + Quoted(out));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string bytes = ReadFileBytes(fs::path(out) / "Sq.pc2");
    // A header of 32 bytes, then 4 samples of 4 points with three 4-byte floats each: 32 + 192 =
    // 224. It is an ASSERT because the reads below go by these offsets.
    ASSERT_EQ(bytes.size(), 32u + 4 * 4 * 12);
    // The length 12 is given so that the zero byte after the eleven letters is part of the string.
    // Built from the literal alone, the string would end before it and never match twelve bytes.
    EXPECT_EQ(bytes.substr(0, 12), std::string("POINTCACHE2\0", 12));
    EXPECT_EQ(Read32(bytes, 12, false), 1u);       // version
    EXPECT_EQ(Read32(bytes, 16, false), 4u);       // points
    EXPECT_EQ(ReadFloat(bytes, 20, false), 0.5f);  // start frame
    EXPECT_EQ(ReadFloat(bytes, 24, false), 0.5f);  // frames per sample
    EXPECT_EQ(Read32(bytes, 28, false), 4u);       // samples: 0.5, 1, 1.5, 2
    for (int sample = 0; sample < 4; ++sample) {
        // One sample is 4 points of 12 bytes, or 48. Within it, offset 8 is the z of the first
        // point and offset 12 the x of the second.
        const std::size_t at = 32 + sample * 48;
        EXPECT_EQ(ReadFloat(bytes, at + 12, false), 1.0f);                          // x of the second point
        // The samples start at frame 0.5, so sample 0 has z 0.5 and sample 3 has z 2. Halves are
        // exact in a float, so plain equality holds.
        EXPECT_EQ(ReadFloat(bytes, at + 8, false), 0.5f * (sample + 1)) << sample;  // z of the first
    }
}

// MDD is big-endian and stores one time in seconds for each frame, so the frame rate shows in the
// file: at 10 frames a second the times are 0, 0.1 and 0.2.
TEST_F(EptPlaybackTest, PlayWritesMDDWithTimesAtTheDocumentsRate) {
    const std::string out = temp.File("mdd").string();
    EptOutcome played = Run("play " + Quoted(scene) + " --fps 10 --cache " + Quoted(cache) +
                            " --format mdd --out " + Quoted(out));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string bytes = ReadFileBytes(fs::path(out) / "Sq.mdd");
    // Two counts of 4 bytes, three times of 4 bytes, then 3 frames of 4 points of 12 bytes: 8 + 12
    // + 144 = 164.
    ASSERT_EQ(bytes.size(), 8u + 3 * 4 + 3 * 4 * 12);
    EXPECT_EQ(Read32(bytes, 0, true), 3u);  // frames
    EXPECT_EQ(Read32(bytes, 4, true), 4u);  // points
    for (int frame = 0; frame < 3; ++frame) {
        // Tenths are not exact in a float, so the times are compared with a small tolerance. The
        // coordinates below are whole numbers and compared exactly.
        EXPECT_FLOAT_EQ(ReadFloat(bytes, 8 + 4 * frame, true), frame / 10.0f);
        EXPECT_EQ(ReadFloat(bytes, 20 + frame * 48 + 8, true), float(frame));  // z of the first point
        // The points begin at 20, after the counts and the times. The third point starts 24 bytes
        // into its frame, and its y comes 4 bytes later, at 28.
        EXPECT_EQ(ReadFloat(bytes, 20 + frame * 48 + 28, true), 1.0f);         // y of the third
    }
}

// The frames as each format numbers them, and the z of each frame's first point, for --start-frame.
struct NumberedFrames {
    std::vector<double> numbers;  // PC2: start + i * rate; MDD: time * fps; OBJ: the file's number
    // The square lies at z = f at frame f, so z tells which frame was evaluated whatever number it
    // was written under.
    std::vector<float> z;
};

// Assumes a file of four points, as the stride of 48 bytes shows. A start of -4.5 and a rate of 1
// give the numbers -4.5 and -3.5.
NumberedFrames ReadPc2Frames(const std::string& bytes) {
    NumberedFrames frames;
    const float start = ReadFloat(bytes, 20, false), rate = ReadFloat(bytes, 24, false);
    for (uint32_t i = 0; i < Read32(bytes, 28, false); ++i) {
        frames.numbers.push_back(start + double{rate} * i);
        frames.z.push_back(ReadFloat(bytes, 32 + i * 48 + 8, false));
    }
    return frames;
}

NumberedFrames ReadMddFrames(const std::string& bytes, int fps) {
    NumberedFrames frames;
    const uint32_t count = Read32(bytes, 0, true);
    for (uint32_t i = 0; i < count; ++i) {
        frames.numbers.push_back(double{ReadFloat(bytes, 8 + 4 * i, true)} * fps);
        frames.z.push_back(ReadFloat(bytes, 8 + 4 * count + i * 48 + 8, true));
    }
    return frames;
}

// Takes each entry of the folder for a frame, so the folder must hold one run and nothing else.
NumberedFrames ReadObjFrames(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    // A directory is listed in no set order. The numbers are padded to four digits, so sorting by
    // name puts the frames in order.
    std::sort(files.begin(), files.end());
    NumberedFrames frames;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();  // Sq_NNNN
        // The text after the underscore is read as a decimal number, so Sq_0010 gives 10.
        frames.numbers.push_back(std::stod(name.substr(name.find('_') + 1)));
        const std::string text = ReadFileBytes(file);
        // The newline before v and the space after it keep the search off vt and vn lines. The
        // three characters matched are skipped before the numbers are read.
        const std::size_t line = text.find("\nv ");  // the first point: "v x y z"
        std::istringstream point(text.substr(line + 3));
        float x = 0, y = 0, z = 0;
        point >> x >> y >> z;
        frames.z.push_back(z);
    }
    return frames;
}

// --start-frame renumbers what is written, in every format, and never what is evaluated.
TEST_F(EptPlaybackTest, StartFrameRenumbersTheFramesWrittenNotThoseEvaluated) {
    struct Case {
        const char* format;
        std::string options;
        // Has to agree with any --fps in options, because the MDD reader turns seconds back into
        // frames with it. Cases without that option use 30, the rate the scene plays at by
        // default.
        int fps;
        std::vector<double> numbers;
        std::vector<float> z;  // the evaluated frames', as without --start-frame
    };
    // OBJ files can only be numbered in whole steps, so from 10 at half steps they run 10, 11, 12.
    // PC2 and MDD keep the step, so from 1 they run 1, 1.5, 2. The z values come from --frames and
    // --step alone.
    const Case cases[] = {
        {"obj", "--start-frame 1", 30, {1, 2, 3}, {0, 1, 2}},
        {"obj", "--start-frame 10 --step 0.5", 30, {10, 11, 12, 13, 14}, {0, 0.5f, 1, 1.5f, 2}},
        {"obj", "--frames 1:2", 30, {0, 1}, {1, 2}},  // without it OBJ frames count from 0
        {"pc2", "--start-frame 1", 30, {1, 2, 3}, {0, 1, 2}},
        {"pc2", "--start-frame 1 --step 0.5", 30, {1, 1.5, 2, 2.5, 3}, {0, 0.5f, 1, 1.5f, 2}},
        {"pc2", "--start-frame -4.5 --frames 1:2", 30, {-4.5, -3.5}, {1, 2}},
        {"pc2", "--frames 1:2", 30, {1, 2}, {1, 2}},  // without it the frames played
        {"mdd", "--start-frame 1", 30, {1, 2, 3}, {0, 1, 2}},
        {"mdd", "--start-frame 2 --step 0.5 --fps 10", 10, {2, 2.5, 3, 3.5, 4}, {0, 0.5f, 1, 1.5f, 2}},
        {"mdd", "--frames 1:2 --fps 24", 24, {1, 2}, {1, 2}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.options);
        // A new folder for each case. In a shared one, OBJ frames from an earlier case would be
        // read as part of this one.
        const fs::path out = temp.File("start" + std::to_string(run++));
        const EptOutcome played = Run("play " + Quoted(scene) + " --cache " + Quoted(cache) + " " +
                                      c.options + " --format " + c.format + " --out " + Quoted(out.string()));
        ASSERT_EQ(played.exitCode, 0) << played.err;
        const std::string format = c.format;
        const NumberedFrames frames = format == "obj"   ? ReadObjFrames(out)
                                      : format == "pc2" ? ReadPc2Frames(ReadFileBytes(out / "Sq.pc2"))
                                                        : ReadMddFrames(ReadFileBytes(out / "Sq.mdd"), c.fps);
        // Exact, since the z values are whole numbers and halves. These would move if
        // --start-frame changed what is evaluated.
        EXPECT_EQ(frames.z, c.z);
        // Stops here on a difference in length, because the loop below indexes both lists.
        ASSERT_EQ(frames.numbers.size(), c.numbers.size());
        // The tolerance is 1e-5 of a second expressed in frames: 0.0003 of a frame at 30 frames a
        // second, far below the half step between frames.
        for (std::size_t i = 0; i < c.numbers.size(); ++i)  // MDD times are float32 seconds
            EXPECT_NEAR(frames.numbers[i], c.numbers[i], 1e-5 * c.fps) << i;
    }
}

TEST_F(EptPlaybackTest, PlayAndViewRefuseWhatCannotPlay) {
    const std::string sceneWithCache = Quoted(scene) + " --cache " + Quoted(cache);
    // A copy of the scene under the name that a played frame of Sq would have, for the last case
    // of the table.
    const std::string frameScene = temp.WriteBytes("Sq_0002.obj", ReadFileBytes(scene)).string();
    struct Case {
        std::string arguments;
        // Options with a bad value exit 2, before any question of what the scene holds. Scenes,
        // folders and outputs that cannot be used exit 1.
        int exitCode;
        std::string says;
    } cases[] = {
        {"play " + sceneWithCache + " --step 0", 2, "--step: must be above 0"},
        {"play " + sceneWithCache + " --step -1", 2, "--step: must be above 0"},
        {"play " + sceneWithCache + " --frames 3:1", 2, "the first frame comes after the last"},
        {"play " + sceneWithCache + " --frames 3", 2, "give FIRST:LAST"},
        {"play " + sceneWithCache + " --fps 0", 2, "--fps: must be above 0"},
        {"play " + sceneWithCache + " --format fbx", 2, "fbx not in"},
        {"view " + sceneWithCache + " --step 0", 2, "--step: must be above 0"},
        {"play " + Quoted(temp.File("gone.eptscene").string()), 1, "gone.eptscene: no such file"},
        {"play " + Quoted(scene), 1, "has no point-cache track to play"},
        {"view " + Quoted(scene), 1, "has no point-cache track to play"},
        {"play " + Quoted(scene) + " --cache " + Quoted(temp.MakeFolder("none").string()), 1,
         "holds no point files"},
        {"play " + sceneWithCache + " --format pc2 --out " + Quoted(scene), 1, "sq.obj: is not a folder"},
        // Numbered from 1, the second frame would be written over the scene.
        {"play " + Quoted(frameScene) + " --cache " + Quoted(cache) + " --start-frame 1 --out " +
             Quoted(temp.File("").string()),
         1, "Sq_0002.obj: is " + frameScene + ", the scene, which the command reads; nothing written"},
    };
    for (const Case& c : cases) {
        EptOutcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.arguments << "\n" << outcome.err;
    }
}

// play and view still run to the end on bad point files but exit 1. They give one line that names
// the first bad file, counts the others and says how many frames are affected.
TEST_F(EptPlaybackTest, FilesThatDoNotPlayTheirKeysAreToldOnceAndExitOne) {
    const std::string first = (fs::path(cache) / "sq_0001.ept").string();
    struct Case {
        const char* what;
        // SquarePointFile takes the z, then the points announced, then the points held. Of (1, 4,
        // 2) the program says that it announces 4 points and holds 2.
        std::string one, two;  // sq_0001.ept and sq_0002.ept
        std::string line;      // after "ept: <first>: "
    } cases[] = {
        {"another point count", SquarePointFile(1, 5), SquarePointFile(2, 6),
         "holds 5 points where \"Sq\" has 4 (1 more such point file): 3 of 3 frames do not play their "
         "keys' points\n"},
        {"fewer points than announced", SquarePointFile(1, 4, 2), SquarePointFile(2, 4, 1),
         "announces 4 points, holds 2 (1 more such point file): 3 of 3 frames do not play their keys' "
         "points whole\n"},
        // Key 1 is one of the keys around frames 0 and 1 only.
        {"one short file", SquarePointFile(1, 4, 2), SquarePointFile(2),
         "announces 4 points, holds 2: 2 of 3 frames do not play their keys' points whole\n"},
    };
    const std::string saved = temp.File("sq.eptscene").string();
    // The scene is filled while the point files are still good, so its track has all three keys.
    // The files are replaced only afterwards, under the same names.
    ASSERT_EQ(Run("fill " + Quoted(scene) + " " + Quoted(cache)).exitCode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are rewritten in each case, so nothing is left over from the case before.
        // sq_0000.ept stays good throughout, and frame 0 is still counted because key 1 is one of
        // the keys around it.
        temp.WriteBytes("cache/sq_0001.ept", c.one);
        temp.WriteBytes("cache/sq_0002.ept", c.two);
        for (const std::string command : {"play", "view"}) {
            EptOutcome played = Run(command + " " + Quoted(saved));
            EXPECT_EQ(played.exitCode, 1) << command;
            // The whole error stream is compared, so a second line, such as one for each frame,
            // would fail.
            EXPECT_EQ(played.err, "ept: " + first + ": " + c.line) << command;
        }
    }
}

// The scene and its point files are parted in two ways: the folder the track names is gone, and
// the scene has moved to a folder with no point files beside it.
TEST_F(EptPlaybackTest, AMovedSceneIsOneWarningWithTheFixAndExitOne) {
    ASSERT_EQ(Run("fill " + Quoted(scene) + " " + Quoted(cache)).exitCode, 0);
    temp.MakeFolder("moved");
    const std::string moved = temp.File("moved/sq.eptscene").string();
    fs::copy_file(temp.File("sq.eptscene"), moved);
    const std::string elsewhere = temp.File("elsewhere").string();
    // The new place is not beside the moved scene but one level up, so the search beside the scene
    // does not find it.
    fs::rename(cache, elsewhere);

    const std::string out = temp.File("out").string();
    // The file is written although the exit code is 1: missing keys are a warning about what was
    // played and do not stop the run.
    EptOutcome played = Run("play " + Quoted(moved) + " --format pc2 --out " + Quoted(out));
    EXPECT_EQ(played.exitCode, 1);
    EXPECT_EQ(played.err, "ept: " + (fs::path(cache) / "sq_0000.ept").string() +
                              ": no such point file, nor found by the search beside the scene (2 more such "
                              "point files): 3 of 3 frames do not play their keys' points; to give the track "
                              "its folder: ept browse " +
                              moved + " --sequence --choose DIR\n");
    EXPECT_NE(played.out.find("wrote 1 PC2 file"), std::string::npos) << played.out;
    EptOutcome viewed = Run("view " + Quoted(moved));
    EXPECT_EQ(viewed.exitCode, 1);
    // view says the same line as play, word for word, with the same count of frames.
    EXPECT_EQ(viewed.err, played.err);

    EptOutcome shown = Run("scene " + Quoted(moved));
    EXPECT_NE(shown.out.find("folder " + cache + " (not there), "), std::string::npos) << shown.out;

    // The fix the warning names.
    ASSERT_EQ(Run("browse " + Quoted(moved) + " --sequence --choose " + Quoted(elsewhere)).exitCode, 0);
    // The same command as before, now without a word, since browse has stored the new folder in
    // the scene. It also writes over the PC2 file of the first run, which is allowed because the
    // command does not read that file.
    EptOutcome fixed = Run("play " + Quoted(moved) + " --format pc2 --out " + Quoted(out));
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_EQ(fixed.err, "");

    // A key file gone from a folder that is there is marked by itself.
    fs::remove(fs::path(elsewhere) / "sq_0001.ept");
    // From here the folder is found and one file in it is not, so the mark moves from the folder
    // to the key.
    shown = Run("scene " + Quoted(moved));
    EXPECT_NE(shown.out.find("folder " + elsewhere + ", "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("sq_0001.ept (not there)\n"), std::string::npos) << shown.out;
    // The newline right after the name shows that this key has no mark, as \" (not there)\" would
    // come between them.
    EXPECT_NE(shown.out.find("sq_0002.ept\n"), std::string::npos) << shown.out;
    EptOutcome json = Run("scene --json " + Quoted(moved));
    EXPECT_NE(json.out.find("\"found\": false"), std::string::npos) << json.out;
}

// From -1 in steps of 1 the last frame not past 3.5 is 3, so five frames are played and the
// warning says 3. Frames outside the keys hold the nearest key, and the exit code stays 0.
TEST_F(EptPlaybackTest, FramesPastTheKeysAreOneWarningAndPlay) {
    const std::string out = temp.File("out").string();
    EptOutcome played =
        Run("play " + Quoted(scene) + " --cache " + Quoted(cache) + " --frames -1:3.5 --out " + Quoted(out));
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(played.err,
              "ept: " + scene +
                  ": frames -1 to 3 reach past its keys (frames 0 to 2): the frames before 0 hold "
                  "the first key, the frames after 2 hold the last key\n");
    // The fifth file, for frame 3, which lies past the last key: such frames are written and not
    // left out.
    EXPECT_TRUE(temp.Exists("out/Sq_0004.obj"));
    // Inside the keys: nothing to say.
    played = Run("play " + Quoted(scene) + " --cache " + Quoted(cache) + " --frames 0:2");
    // The range ends exactly on the first and last keys, and those count as inside.
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.err, "");
}

TEST_F(EptPlaybackTest, ViewWritesThePageBesideTheScene) {
    EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache));
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    EptOutcome viewed = Run("view " + Quoted(temp.File("sq.eptscene").string()) + " --step 0.5");
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    // Without -o the page takes the scene's folder and stem with the suffix .html.
    const std::string page = temp.File("sq.html").string();
    EXPECT_NE(viewed.out.find(page + ": view page, 5 frames of 4 points at 30 frames a second"),
              std::string::npos)
        << viewed.out;
    EXPECT_NE(temp.ReadBytes("sq.html").find("<html"), std::string::npos);

    // The page plays at the rate given, and says so: a shot of Blender's 24 plays at 24.
    EptOutcome named = Run("view " + Quoted(scene) + " --cache " + Quoted(cache) +
                           " --frames 1:2 --fps 24 -o " + Quoted(temp.File("two.html").string()));
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.out.find("2 frames of 4 points at 24 frames a second"), std::string::npos) << named.out;
    // The rate must also be in the page itself, since that is what it plays by, and not just in
    // the line printed.
    EXPECT_NE(temp.ReadBytes("two.html").find("\"frameRate\":24"), std::string::npos);
}

// One run goes through the whole chain in a folder the test has not made, and each stage is
// checked by the last file it should leave.
TEST_F(EptPlaybackTest, DemoLeavesFramesPointFilesASceneAndAPage) {
    const fs::path folder = temp.File("demo");
    EptOutcome demo = Run("demo " + Quoted(folder.string()));
    ASSERT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.err, "");
    for (const char* stage :
         {"1. ", "2. ept convert", "3. ept fill", "4. ept play", "5. ept view", "Look at"})
        EXPECT_NE(demo.out.find(stage), std::string::npos) << stage << "\n" << demo.out;
    EXPECT_TRUE(fs::exists(folder / "frames" / "flag_0047.obj"));
    EXPECT_TRUE(fs::exists(folder / "cache" / "flag_0047.ept"));
    EXPECT_TRUE(fs::exists(folder / "flag.eptscene"));
    // 48 keys numbered 0 to 47 at half steps make 47 * 2 + 1 = 95 frames, so the last file is
    // number 94.
    EXPECT_TRUE(fs::exists(folder / "play" / "flag_0094.obj"));  // 0 to 47 at half steps
    // An ASSERT, because file_size below throws when the file is not there.
    ASSERT_TRUE(fs::exists(folder / "flag.html"));
    // An upper bound of 5 MiB, so the page cannot grow without notice.
    EXPECT_LT(fs::file_size(folder / "flag.html"), 5u * 1024 * 1024);
    // The frames in between are blends the track made, not copies of the keys.
    EXPECT_NE(ReadFileBytes(folder / "play" / "flag_0001.obj"),
              ReadFileBytes(folder / "play" / "flag_0000.obj"));
}

}  // namespace

namespace {

TEST_F(EptPlaybackTest, FpsOnFillViewAndPlaySetsTheDocumentsWholeRate) {
    const std::string saved = temp.File("sq.eptscene").string();
    EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --fps 25");
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    EptOutcome shown = Run("scene " + Quoted(saved));
    EXPECT_NE(shown.out.find(": 25 frames a second,"), std::string::npos) << shown.out;
    // The saved scene keeps the rate given to fill: key 1 is at frame 1, and 1 / 25 of a second is
    // 0.04.
    EXPECT_NE(shown.out.find("key 1: frame 1 (0.04 s)"), std::string::npos) << shown.out;
    EptOutcome viewed = Run("view " + Quoted(scene) + " --cache " + Quoted(cache) + " --fps 24");
    EXPECT_EQ(viewed.exitCode, 0) << viewed.err;
    // The rate changes how fast the frames pass and not how many there are, so the three keys
    // still give three frames.
    EXPECT_NE(viewed.out.find("3 frames"), std::string::npos) << viewed.out;

    for (const std::string& command :
         {"fill " + Quoted(scene) + " " + Quoted(cache), "play " + Quoted(saved), "view " + Quoted(saved)}) {
        // A fraction is refused as a bad option, with exit code 2, and not rounded to 30.
        EptOutcome fraction = Run(command + " --fps 29.97");
        // The word before the first space is the command, which the message names twice: at its
        // start and in the hint about --help.
        const std::string name = command.substr(0, command.find(' '));
        EXPECT_EQ(fraction.exitCode, 2) << command;
        EXPECT_EQ(fraction.err, "ept: " + name +
                                    ": --fps: 29.97: the document's frame rate is a whole number of frames a "
                                    "second; give one (see ept " +
                                    name + " --help)\n");
    }
}

}  // namespace
