// The host's animation with the built module: which keys and which x a track is given at a time,
// every track of a document evaluated in order, and a folder of OBJ frames converted, made a track
// and played back end to end.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene/animation.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/dialogs.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "tests/support/point_cache_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;
namespace animation = app::animation;

class AnimationTest : public PointCacheTest {
protected:
    // A sequence whose keys sit at the given frames (at 30 a second), in the order given.
    EptNode* SequenceWithKeys(const std::vector<float>& frames) {
        EptNode* sequence = table.AllocateSequence(PointCacheId);
        table.SetSequenceStart(sequence, EptTime{5, 1});
        table.SetSequenceEnd(sequence, EptTime{9, 1});
        for (float frame : frames) {
            EptNode* key = table.AllocateKey(PointCacheId);
            table.SetKeyTime(key, EptTime{frame, 30});
            table.InsertKey(sequence, key);
        }
        EptNode* track = table.AllocateTrack(PointCacheId);
        table.InsertSequence(track, sequence, EPT_INSERT_SEQUENCE);
        table.InsertTrack(mesh, track);
        return sequence;
    }
};

TEST_F(AnimationTest, KeysAroundTheTimeFromTheWholeSortedSequence) {
    // Inserted out of order; the sequence's own start and end (5 s to 9 s) play no part.
    EptNode* three = SequenceWithKeys({2, 0, 1});
    const auto& k = scene::Children(three);
    EptNode *at0 = k[1], *at1 = k[2], *at2 = k[0];
    EptNode* one = SequenceWithKeys({3});
    EptNode* only = scene::Children(one)[0];
    EptNode* tied = SequenceWithKeys({0, 1, 1, 2});
    const auto& t = scene::Children(tied);
    EptNode* none = SequenceWithKeys({});
    struct Case {
        EptNode* sequence;
        double frame;
        EptNode* first;
        EptNode* second;
        double x;
    };
    const Case cases[] = {
        {three, -1, nullptr, at0, 0},
        {three, 0, at0, at1, 0},
        {three, 0.25, at0, at1, 0.25},
        {three, 1, at1, at2, 0},
        {three, 1.5, at1, at2, 0.5},
        {three, 2, at2, nullptr, 0},
        {three, 200, at2, nullptr, 0},
        {one, 2.5, nullptr, only, 0},
        {one, 3, only, nullptr, 0},
        {tied, 1, t[2], t[3], 0},
        {tied, 0.5, t[0], t[1], 0.5},
        {none, 1, nullptr, nullptr, 0},
        {three, std::nan(""), nullptr, at0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const animation::KeysAtTime keys = animation::KeysAt(c.sequence, c.frame / 30);
        EXPECT_EQ(keys.first, c.first);
        EXPECT_EQ(keys.second, c.second);
        EXPECT_NEAR(keys.x, c.x, 1e-12);
    }
}

TEST_F(AnimationTest, EveryTrackOfEveryObjectInTheOrderInserted) {
    const std::vector<EptPoint> early = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const std::vector<EptPoint> late = {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
    WritePoints("early/e_0.ept", early);
    WritePoints("late/l_0.ept", late);
    MakeTrack(mesh, temp.File("early").string(), {"e_0.ept"});
    MakeTrack(mesh, temp.File("late").string(), {"l_0.ept"});
    // A track without a sequence is left out.
    table.InsertTrack(mesh, table.AllocateTrack(PointCacheId));

    EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Group");
    EptObject* child = scene::AddObject(document, group, EPT_OBJECT_MESH, "Child", early);
    MakeTrack(child, temp.File("late").string(), {"l_0.ept"});

    animation::EvaluateDocument(document, 0.0);
    EXPECT_TRUE(SameValues(Points(mesh), late)) << "the later track writes last";
    EXPECT_TRUE(SameValues(Points(child), late));
}

// ---- End to end --------------------------------------------------------------------------------

constexpr int FrameCount = 6;
constexpr int PointCount = 40;
constexpr int Rate = 24;

// Frame f of a wobbling strip; some coordinates are -0, some vary by tiny amounts.
std::vector<EptPoint> SourceFrame(int f) {
    std::vector<EptPoint> points;
    for (int i = 0; i < PointCount; ++i) {
        const float x = i % 7 == 0 ? -0.0f : static_cast<float>(i) * 0.1f + static_cast<float>(f) / 3.0f;
        const float y = std::sin(static_cast<float>(i + f) * 0.37f) * 2.5f;
        const float z = f % 2 == 0 ? -0.0f : static_cast<float>(f) * 1e-3f - static_cast<float>(i);
        points.push_back({x, y, z});
    }
    return points;
}

std::string ObjText(const std::vector<EptPoint>& points) {
    std::string text = "o Strip\n";
    char line[96];
    for (const EptPoint& p : points) {
        std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
        text += line;
    }
    return text + "f 1 2 3\n";
}

// The points a track writes between two frames, x as the host computes it.
std::vector<EptPoint> Between(int frame, double fraction) {
    const double t = (frame + fraction) / Rate, start = double(frame) / Rate, end = double(frame + 1) / Rate;
    const float x = static_cast<float>((t - start) / (end - start));
    const float w = static_cast<float>(1.0 - double{x});
    const auto mix = [&](float a, float b) { return static_cast<float>(double{w} * a + double{x * b}); };
    const std::vector<EptPoint> a = SourceFrame(frame), b = SourceFrame(frame + 1);
    std::vector<EptPoint> points;
    for (int i = 0; i < PointCount; ++i)
        points.push_back({mix(a[i].x, b[i].x), mix(a[i].y, b[i].y), mix(a[i].z, b[i].z)});
    return points;
}

TEST_F(AnimationTest, ObjFramesPlayBackAsTheirPointsAndTheBlendsBetween) {
    // The OBJ frames, converted by the module's converter as a person drives its dialog.
    const std::filesystem::path objFolder = temp.MakeFolder("obj");
    const std::filesystem::path pointFolder = temp.MakeFolder("points");
    for (int f = 0; f < FrameCount; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "walk_%04d.obj", f + 1);
        temp.WriteBytes(std::string("obj/") + name, ObjText(SourceFrame(f)));
    }
    ASSERT_EQ(app::registry::RunCommand(app::ConverterCommandId, nullptr), 1);
    EptDialog* dialog = app::dialogs::OpenDialogOf(app::ConverterCommandId);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(app::dialogs::Type(dialog, app::ConverterSourceField, objFolder.string()));
    ASSERT_TRUE(app::dialogs::Type(dialog, app::ConverterTargetField, pointFolder.string()));
    ASSERT_EQ(app::dialogs::Press(dialog, app::ConverterRunButton), 1);
    ASSERT_TRUE(temp.Exists("points/walk_0001.ept"));

    // The first frame's mesh gets a track from the folder.
    EptDocument* scene = app::LoadObjDocument((objFolder / "walk_0001.obj").string());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene::SetFrameRate(scene, Rate));
    EptObject* strip = scene::ActiveObject(scene);
    app::choosers::QueueAnswer(pointFolder.string());
    ASSERT_EQ(app::registry::RunCommand(TrackFillerCommandId, scene), 1);
    ASSERT_EQ(scene::Tracks(strip).size(), 1u);
    ASSERT_EQ(scene::Children(scene::Children(scene::Tracks(strip)[0])[0]).size(), std::size_t{FrameCount});

    for (int f = 0; f < FrameCount; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        animation::EvaluateDocument(scene, double(f));
        EXPECT_TRUE(SameValues(Points(strip), SourceFrame(f)));
        if (f + 1 == FrameCount) break;
        for (double fraction : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(fraction);
            animation::EvaluateDocument(scene, f + fraction);
            const std::vector<EptPoint> expected = Between(f, fraction);
            ASSERT_EQ(Points(strip).size(), expected.size());
            for (int i = 0; i < PointCount; ++i) {
                // Bit for bit: the blend's rounding is part of what the track promises.
                EXPECT_EQ(std::bit_cast<uint32_t>(Points(strip)[i].x),
                          std::bit_cast<uint32_t>(expected[i].x));
                EXPECT_EQ(std::bit_cast<uint32_t>(Points(strip)[i].y),
                          std::bit_cast<uint32_t>(expected[i].y));
                EXPECT_EQ(std::bit_cast<uint32_t>(Points(strip)[i].z),
                          std::bit_cast<uint32_t>(expected[i].z));
            }
        }
    }
    // Past the last key the last frame stays.
    animation::EvaluateDocument(scene, FrameCount + 3.0);
    EXPECT_TRUE(SameValues(Points(strip), SourceFrame(FrameCount - 1)));
}

}  // namespace
