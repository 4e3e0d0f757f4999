// Played OBJ frames keep what came in: frames of two objects as Blender's OBJ exporter writes them
// (tests/fixtures/two_objects: a material library, smoothing, a group and a material change among a
// mesh's faces) go through convert --all-objects, fill --all-objects and play, and come back one
// file a frame with both objects and every statement where it stood, or one file per object and
// frame with --per-object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

class EptObjFramesTest : public EptTest {
protected:
    void SetUp() override {
        EptTest::SetUp();
        fs::copy(fs::path(EPT_SOURCE_DIR) / "tests" / "fixtures" / "two_objects", temp.Path() / "walk",
                 fs::copy_options::recursive);
        const std::string frames = temp.File("walk/frames").string(), cache = temp.File("cache").string();
        const EptOutcome converted =
            Run("convert " + Quoted(frames) + " " + Quoted(cache) + " --all-objects");
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        const EptOutcome filled = Run("fill " + Quoted(frames + "/walk_0001.obj") + " " + Quoted(cache) +
                                      " --all-objects -o " + Quoted(scene));
        ASSERT_EQ(filled.exitCode, 0) << filled.err;
    }

    const std::string scene = temp.File("walk.eptscene").string();
};

const char* const BodyPoints[] = {"v 0 0 0\nv 1 0 0\nv 0 1 0\n", "v 0 0 0.25\nv 1 0 0.25\nv 0 1 0\n",
                                  "v 0 0 0.5\nv 1 0 0.5\nv 0 1 0\n"};
const char* const PropPoints[] = {"v 5 5 5\nv 6 5 5\nv 6 6 5\nv 5 6 5\n",
                                  "v 5 5 5\nv 6 5 5.25\nv 6 6 5.25\nv 5 6 5\n",
                                  "v 5 5 5\nv 6 5 5.5\nv 6 6 5.5\nv 5 6 5\n"};

TEST_F(EptObjFramesTest, FramesOfSeveralObjectsPlayBackAsTheyCameWithTheirMaterialsAndSmoothing) {
    const EptOutcome played = Run("play " + Quoted(scene) + " --out " + Quoted(temp.File("played").string()));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.out.find("wrote 3 OBJ files of 2 animated objects"), std::string::npos) << played.out;
    EXPECT_EQ(Entries(temp.File("played")),
              (std::vector<std::string>{"walk_0000.obj", "walk_0001.obj", "walk_0002.obj"}));
    for (int frame = 0; frame < 3; ++frame) {
        // The library from where the frames are; the second object's faces count the first's points.
        EXPECT_EQ(temp.ReadBytes("played/walk_000" + std::to_string(frame) + ".obj"),
                  std::string("mtllib ../walk/frames/walk.mtl\no Body\n") + BodyPoints[frame] +
                      "vt 0 0\nvt 1 0\nvt 0 1\ns 0\nusemtl Skin\nf 1/1 2/2 3/3\no Prop\n" +
                      PropPoints[frame] +
                      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\ns 1\ng lid\nusemtl Metal\nf 4/4 5/5 6/6\nusemtl "
                      "Paint\nf 4/4 6/6 "
                      "7/7\n")
            << frame;
    }
}

TEST_F(EptObjFramesTest, PerObjectGivesEachObjectItsFilesWithWhatIsInForceForItsFaces) {
    const EptOutcome played = Run("play " + Quoted(scene) + " --per-object --frames 1:1 --out " +
                                  Quoted(temp.File("played").string()));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(Entries(temp.File("played")), (std::vector<std::string>{"Body_0000.obj", "Prop_0000.obj"}));
    EXPECT_EQ(temp.ReadBytes("played/Body_0000.obj"),
              std::string("mtllib ../walk/frames/walk.mtl\no Body\n") + BodyPoints[1] +
                  "vt 0 0\nvt 1 0\nvt 0 1\ns 0\nusemtl Skin\nf 1/1 2/2 3/3\n");
    EXPECT_EQ(temp.ReadBytes("played/Prop_0000.obj"),
              std::string("mtllib ../walk/frames/walk.mtl\no Prop\n") + PropPoints[1] +
                  "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\ns 1\ng lid\nusemtl Metal\nf 1/1 2/2 3/3\nusemtl Paint\nf "
                  "1/1 3/3 4/4\n");
}

TEST_F(EptObjFramesTest, PerObjectIsOnlyForFormatsThatWriteObjectsTogether) {
    const EptOutcome played = Run("play " + Quoted(scene) + " --format pc2 --per-object --out " +
                                  Quoted(temp.File("played").string()));
    EXPECT_EQ(played.exitCode, 2);
    EXPECT_NE(played.err.find("--per-object: only obj writes the objects of a frame together, not pc2"),
              std::string::npos)
        << played.err;
}

}  // namespace
