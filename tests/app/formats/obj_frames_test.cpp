// Frames written as OBJ files read back through the host's own OBJ reader to the same points, bit
// for bit, with the faces kept.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <random>

#include "app/files/faults.h"
#include "app/formats/obj_frames.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "tests/support/host_fixture.h"
#include "tests/support/point_bits.h"

namespace {

namespace scene = app::scene;

TEST(ObjFrameNamesTest, NamesAreSafeAndNumberedFromZero) {
    struct Case {
        std::string object;
        std::size_t frame;
        const char* file;
    };
    // The number has at least four digits and grows past 9999. Slashes, colons and backslashes
    // become underscores, an empty name becomes unnamed, and .. can stay because the number and
    // extension make an ordinary file name of it.
    const Case cases[] = {
        {"Walker", 0, "Walker_0000.obj"}, {"rig/arm:left\\hand", 12, "rig_arm_left_hand_0012.obj"},
        {"", 9999, "unnamed_9999.obj"},   {"Würfel", 10000, "Würfel_10000.obj"},
        {"..", 3, ".._0003.obj"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ObjFrameFileName(c.object, c.frame), c.file) << c.object;
}

class ObjFramesTest : public HostTest {
protected:
    // Writes one object to a file named for frame 0 and gives back the first object read from it,
    // or null when loading fails or finds none, so callers check before use. The checks are
    // EXPECTs because an ASSERT cannot stand in a function that returns a value.
    EptObject* Written(const std::vector<EptPoint>& points, const std::vector<scene::Face>& faces,
                       const std::string& name = "Walker") {
        EptDocument* document = scene::CreateDocument();
        EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, name, points);
        scene::Faces(object) = faces;
        std::string error;
        file = temp.File(app::ObjFrameFileName(name, 0)).string();
        EXPECT_TRUE(app::WriteObjFile(object, file, error)) << error;
        EptDocument* loaded = app::LoadObjDocument(file);
        EXPECT_NE(loaded, nullptr) << temp.ReadBytes(app::ObjFrameFileName(name, 0));
        return loaded && !scene::Objects(loaded).empty() ? scene::Objects(loaded)[0] : nullptr;
    }

    // The path last written, kept so that tests can look at the raw bytes as well.
    std::string file;
};

using ept_test::Bits;

TEST_F(ObjFramesTest, PointsReadBackBitForBitAndFacesStay) {
    using Limits = std::numeric_limits<float>;
    // Values that careless printing would spoil: the sign of zero, the least and greatest
    // magnitudes, and a third. 16777217 is 2^24 + 1, which a float cannot hold, so that point
    // really has 16777216.
    std::vector<EptPoint> points = {
        {0.1f, -0.0f, 0.0f},
        {Limits::denorm_min(), -Limits::denorm_min(), Limits::min()},
        {Limits::max(), -Limits::max(), Limits::epsilon()},
        {1.0f / 3.0f, 16777217.0f, -123456.789f},
    };
    // Every finite float is fair: random bit patterns, all exponents alike.
    std::mt19937 random(20261218);
    // Filled up to 4000 points, so that corner 3999 below names the last one.
    while (points.size() < 4000) {
        EptPoint point;
        for (float* coordinate : {&point.x, &point.y, &point.z}) {
            // About one pattern in 256 is an infinity or a NaN; those are drawn again, since they
            // do not read back as themselves.
            do *coordinate = std::bit_cast<float>(static_cast<uint32_t>(random()));
            while (!std::isfinite(*coordinate));
        }
        points.push_back(point);
    }
    std::vector<scene::Face> faces = {
        {{0, 1, 2}, true, {}}, {{3, 2, 1, 0}, true, {}}, {{3999, 5, 6}, true, {}}};
    EptObject* read = Written(points, faces);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "Walker");
    // Compared by bits because == would take 0 for -0.
    EXPECT_EQ(Bits(scene::Points(read)), Bits(points));
    ASSERT_EQ(scene::Faces(read).size(), faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(scene::Faces(read)[i].corners, faces[i].corners);
    // The nearest float to 0.1 is written with the fewest digits that read back to it, not as
    // 0.100000001.
    EXPECT_NE(ept_test::ReadFileBytes(file).find("v 0.1 -0 0\n"), std::string::npos) << "shortest forms";
}

// No OBJ statement can hold points of other objects, so such faces stay out of the file.
TEST_F(ObjFramesTest, FacesOfOtherObjectsPointsAreLeftOut) {
    // The second value of a face is false where its corners are not the object's own points; 7, 8
    // and 9 lie past its three points as well.
    EptObject* read =
        Written({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, true, {}}, {{7, 8, 9}, false, {}}});
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(scene::Faces(read).size(), 1u);
    EXPECT_EQ(scene::Faces(read)[0].corners, (std::vector<int32_t>{0, 1, 2}));
}

// As the values they are, not as made-up numbers; what a reader makes of them is the reader's (the
// host's own reads them as 0).
TEST_F(ObjFramesTest, NonNumbersAreWrittenByName) {
    const float inf = std::numeric_limits<float>::infinity();
    // A line break in the name would end the o statement early and leave a stray line after it, so
    // it is written as a space.
    Written({{std::numeric_limits<float>::quiet_NaN(), inf, -inf}}, {}, "line\nbreak");
    EXPECT_EQ(ept_test::ReadFileBytes(file), "o line break\nv nan inf -inf\n");
}

TEST_F(ObjFramesTest, AFileThatCannotBeWrittenIsOneLine) {
    EptDocument* document = scene::CreateDocument();
    EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", {{1, 2, 3}});
    struct Case {
        std::string file;
        const char* reason;
        std::function<void()> fault;
    };
    // The paths are made while the table is built, before a fault is set, since MakeFolder must
    // still be able to create the folder that stands where the file should go.
    const Case cases[] = {
        {temp.File("nowhere/Walker_0000.obj").string(), "No such file", [] {}},
        {temp.MakeFolder("frame.obj").string(), "directory", [] {}},
        {temp.File("Walker_0000.obj").string(), "Permission denied",
         [&] { app::faults::MakeUnwritable(temp.Path()); }},
        {temp.File("Walker_0001.obj").string(), "No space left", [] { app::faults::FillDiskAfter(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        c.fault();
        std::string error;
        EXPECT_FALSE(app::WriteObjFile(object, c.file, error));
        // Cleared before the checks, so that the fault touches this write alone and not the next
        // case.
        app::faults::Clear();
        // The error opens with the path exactly as it was given, and the reason follows it.
        EXPECT_EQ(error.rfind(c.file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
