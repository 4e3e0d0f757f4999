// The point-cache key, sequence and track types of the built module, as a host meets them: made
// through their allocators, sent the messages a person's actions send, and evaluated.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/files/faults.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "tests/support/point_bits.h"
#include "tests/support/point_cache_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;
namespace choosers = app::choosers;
namespace registry = app::registry;
namespace memory = app::memory;

// A mesh that still holds these values after an evaluation was not written. There are three
// points, as many as in the two files below, so a differing count never hides a write by accident.
const std::vector<EptPoint> Still = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
const std::vector<EptPoint> FirstPoints = {{0, 0, 0}, {-2, 4, 1.5f}, {10, -10, 0.1f}};
// Paired with FirstPoints so that blends come out plain: halfway between the first points {0, 0,
// 0} and {2, 4, -6} lies {1, 2, -3}.
const std::vector<EptPoint> SecondPoints = {{2, 4, -6}, {2, 0, 3.5f}, {20, 10, 0.3f}};

std::vector<std::string> Labels(const registry::DescriptionInfo& info) {
    std::vector<std::string> labels;
    for (const auto& parameter : info.description.parameters)
        labels.push_back(std::to_string(parameter.id) + " " + parameter.label);
    return labels;
}

using PointCacheTypesTest = PointCacheTest;

// Registration order is part of what is checked, for the plugins and for the descriptions. Just
// the last four plugins are compared, so others may be registered ahead of them.
TEST_F(PointCacheTypesTest, RegisteredWithTheirDescriptionsAndTheFillerLast) {
    std::vector<std::string> plugins;
    for (const registry::PluginInfo& plugin : registry::Plugins())
        plugins.push_back(std::string(scene::KindWord(plugin.kind)) + " " + std::to_string(plugin.id));
    const std::vector<std::string> expected = {"key 1002489", "sequence 1002489", "track 1002489",
                                               "command 1002494"};
    // Has to stop the test on failure: with fewer than four plugins, end() - 4 below would point
    // before the start of the vector.
    ASSERT_GE(plugins.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(plugins.end() - 4, plugins.end()), expected);

    const auto descriptions = registry::Descriptions();
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0].id, PointCacheId);
    EXPECT_EQ(descriptions[0].description.name, "KEanimator");
    // The key and the sequence share one plugin id, so their descriptions need two: the second
    // lies 500000000 above the first. The track has no description, hence two entries for three
    // node types.
    EXPECT_EQ(descriptions[1].id, PointCacheId + 500000000);
    EXPECT_EQ(descriptions[1].description.name, "SEanimator");
    for (const auto& description : descriptions) {
        // An assertion that ends the test, because the next lines index both parameters.
        ASSERT_EQ(Labels(description).size(), 2u);
        EXPECT_EQ(description.description.parameters[0].id, PathParameter);
        EXPECT_EQ(description.description.parameters[1].id, BrowseParameter);
    }
}

TEST_F(PointCacheTypesTest, EachObjectInABlockOfItsSiteAndStartingEmpty) {
    struct Case {
        const char* tag;
        // Points to a member of the host table that is itself a function pointer.
        // (table.*c.allocate)(id) first fetches the entry from the table, then calls it, so one
        // loop covers three allocators.
        EptNode* (*EptHostInterface::*allocate)(int32_t);
        bool hasParameters;
    };
    // A tag names the source line that requests the object's block. If that request moves to
    // another line of animator.cpp, the tag here has to follow, as does the one in the last test
    // of this file.
    const Case cases[] = {
        {"animator.cpp:24", &EptHostInterface::AllocateKey, true},
        {"animator.cpp:35", &EptHostInterface::AllocateSequence, true},
        {"animator.cpp:44", &EptHostInterface::AllocateTrack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Taken before the allocation, so that the comparison after FreeNode shows that the object
        // and whatever it took along were all given back.
        const auto before = memory::OutstandingByTag();
        EptNode* node = (table.*c.allocate)(PointCacheId);
        ASSERT_NE(node, nullptr);
        bool found = false;
        for (const auto& held : memory::OutstandingByTag()) found = found || held.tag == c.tag;
        EXPECT_TRUE(found);
        // The track is left out because it has no parameters to look at.
        if (c.hasParameters) {
            // Initialize gives the path an empty value of its own.
            EXPECT_EQ(node->parameters->texts.count(PathParameter), 1u);
            EXPECT_EQ(scene::Parameter(node, PathParameter), "");
        }
        table.FreeNode(node);
        EXPECT_EQ(memory::OutstandingByTag(), before);

        // Refuses the request for the object's own block, picked out by its tag. The allocator has
        // to answer null, and the refusal must be lifted before the next case.
        memory::FailRequestsTagged(c.tag);
        EXPECT_EQ((table.*c.allocate)(PointCacheId), nullptr);
        memory::ClearFailures();
    }
    // Covers both halves of the loop: the freed nodes are gone, and a refused allocation leaves no
    // half-made node registered.
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
    EXPECT_TRUE(app::messages::Log().empty()) << "no memory for an object is not reported";
}

// ---- Messages --------------------------------------------------------------------------------

class PointCacheMessagesTest : public PointCacheTest {
protected:
    // The base fixture has to be set up first, since MakeTrack needs its mesh. The folder
    // /cache/walk need not exist: the tests of this class send messages and never evaluate the
    // track.
    void SetUp() override {
        PointCacheTest::SetUp();
        made = MakeTrack(mesh, "/cache/walk", {"walk_1.ept"});
    }
    EptNode* Key() const { return made.keys[0]; }
    CacheTrack made;
};

// Browsing replaces a key's name only when the chosen file ends in exactly ".ept", in lower case.
// The folder part of the choice is dropped, so /elsewhere/run_4.ept leaves "run_4.ept" to be
// joined with the sequence's folder.
TEST_F(PointCacheMessagesTest, BrowsingAKeysFile) {
    struct Case {
        const char* what;
        int32_t parameter;
        const char* answer;  // null: cancelled
        const char* keyAfter;
        // Tells whether the press reached the browse action at all: the action logs the key's
        // current path and opens the chooser, even when the answer is then cancelled or turned
        // down.
        bool printed;
    };
    const Case cases[] = {
        {"a point file elsewhere: only its name", BrowseParameter, "/elsewhere/run_4.ept", "run_4.ept", true},
        {"another suffix", BrowseParameter, "/elsewhere/run_4.obj", "walk_1.ept", true},
        {"upper-case suffix", BrowseParameter, "/elsewhere/run_4.EPT", "walk_1.ept", true},
        {"cancelled", BrowseParameter, nullptr, "walk_1.ept", true},
        {"a press on another parameter", PathParameter, "/elsewhere/run_4.ept", "walk_1.ept", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and requests pile up across presses, so both start afresh for each case; the checks
        // below expect exactly one entry of each.
        app::ResetChoosers();
        app::ResetMessages();
        app::messages::SetEcho(false);
        // Undoes the first case, which leaves run_4.ept in the key; the later cases expect to
        // start from walk_1.ept.
        scene::SetParameter(Key(), PathParameter, "walk_1.ept");
        if (c.answer) {
            choosers::QueueAnswer(c.answer);
        } else {
            choosers::QueueCancel();
        }

        EXPECT_EQ(scene::PressParameter(Key(), c.parameter), 1);
        EXPECT_EQ(scene::Parameter(Key(), PathParameter), c.keyAfter);
        EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), "/cache/walk") << "the folder stays";
        if (c.printed) {
            // The logged path is the one from before the choice: folder and old name joined. It is
            // the same in the first case, although the key ends up with run_4.ept.
            EXPECT_EQ(app::messages::Log(), std::vector<std::string>{"/cache/walk/walk_1.ept"});
            ASSERT_EQ(choosers::Requests().size(), 1u);
            EXPECT_EQ(choosers::Requests()[0].mode, EPT_SELECT_LOAD);
            EXPECT_EQ(choosers::Requests()[0].proposed, "/cache/walk/walk_1.ept");
            EXPECT_EQ(choosers::Requests()[0].title, "");
        } else {
            EXPECT_TRUE(app::messages::Log().empty());
            EXPECT_TRUE(choosers::Requests().empty());
        }
    }
}

// Without a sequence there is no folder to join the name with, so the press is answered with 1 and
// does nothing more.
TEST_F(PointCacheMessagesTest, AKeyOutsideASequenceOpensNothing) {
    EptNode* loose = table.AllocateKey(PointCacheId);
    // An acceptable answer is waiting on purpose: had the chooser opened, the key would now be
    // named run_4.ept instead of staying empty.
    choosers::QueueAnswer("/elsewhere/run_4.ept");
    EXPECT_EQ(scene::PressParameter(loose, BrowseParameter), 1);
    EXPECT_TRUE(choosers::Requests().empty());
    EXPECT_TRUE(app::messages::Log().empty());
    EXPECT_EQ(scene::Parameter(loose, PathParameter), "");
    // The key was never put into a sequence, so nothing else owns it and the test has to free it.
    table.FreeNode(loose);
}

TEST_F(PointCacheMessagesTest, BrowsingTheSequencesFolder) {
    // Cancelling comes first, while the folder is still the one from SetUp, so an unwanted change
    // would show.
    choosers::QueueCancel();
    EXPECT_EQ(scene::PressParameter(made.sequence, BrowseParameter), 1);
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), "/cache/walk");

    choosers::QueueAnswer("/cache/run");
    EXPECT_EQ(scene::PressParameter(made.sequence, BrowseParameter), 1);
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), "/cache/run");
    // A new folder leaves the names of the keys alone; from now on walk_1.ept is meant inside
    // /cache/run.
    EXPECT_EQ(scene::Parameter(Key(), PathParameter), "walk_1.ept");

    // This answer is never taken: a press on the path parameter opens no chooser, so the folder
    // stays /cache/run and two requests are counted for three presses.
    choosers::QueueAnswer("/cache/other");
    EXPECT_EQ(scene::PressParameter(made.sequence, PathParameter), 1);
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), "/cache/run");

    ASSERT_EQ(choosers::Requests().size(), 2u);
    for (const auto& request : choosers::Requests()) {
        EXPECT_EQ(request.mode, EPT_SELECT_FOLDER);
        EXPECT_EQ(request.title, "");
    }
    EXPECT_EQ(choosers::Requests()[0].proposed, "/cache/walk");
    // Unlike browsing a key, browsing a sequence logs no path.
    EXPECT_TRUE(app::messages::Log().empty());
}

// The check looks at the suffix alone, and its case counts: "walk_1.EPT" is emptied while
// "sub/walk_1.ept" stays, folder and all. A bad name is cleared, not repaired, and the message is
// answered with 1 either way.
TEST_F(PointCacheMessagesTest, TheCheckDropsAKeyNameWithoutThePointFileSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {"walk_1.ept", "walk_1.ept"}, {"", ""},
        {"walk_1.obj", ""},           {"walk_1", ""},
        {"walk_1.EPT", ""},           {"sub/walk_1.ept", "sub/walk_1.ept"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        scene::SetParameter(Key(), PathParameter, before);
        EXPECT_EQ(scene::CheckNode(Key()), 1);
        EXPECT_EQ(scene::Parameter(Key(), PathParameter), after);
    }
    // As the host sends it after a person typed the name.
    EXPECT_EQ(scene::EditParameter(Key(), PathParameter, "walk_2.obj"), 1);
    EXPECT_EQ(scene::Parameter(Key(), PathParameter), "");
    EXPECT_EQ(scene::EditParameter(Key(), PathParameter, "walk_2.ept"), 1);
    EXPECT_EQ(scene::Parameter(Key(), PathParameter), "walk_2.ept");

    // The sequence's folder is not checked: one missing now may be back by the next evaluation.
    scene::SetParameter(made.sequence, PathParameter, "/no/such/folder.obj");
    EXPECT_EQ(scene::CheckNode(made.sequence), 1);
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), "/no/such/folder.obj");
}

// Null data goes with each code, so a handler that touched the data before looking at the code
// would fail here.
TEST_F(PointCacheMessagesTest, OtherMessagesAndTheTrackAnswerOneAndChangeNothing) {
    for (int32_t code : {0, 1, 17, 19, 21, -1}) {
        EXPECT_EQ(scene::SendNodeMessage(Key(), code, nullptr), 1);
        EXPECT_EQ(scene::SendNodeMessage(made.sequence, code, nullptr), 1);
    }
    // The track answers the browse press that opens a chooser on a key or sequence, but it has no
    // path and opens none.
    EXPECT_EQ(scene::PressParameter(made.track, BrowseParameter), 1);
    EXPECT_EQ(scene::CheckNode(made.track), 1);
    EXPECT_EQ(scene::Parameter(Key(), PathParameter), "walk_1.ept");
    EXPECT_TRUE(choosers::Requests().empty());
}

// ---- Evaluation ------------------------------------------------------------------------------

class PointCacheEvaluationTest : public PointCacheTest {
protected:
    // The base fixture goes first because the files are written into its temporary folder. The
    // sequence holds the folder and the keys hold bare names, so evaluating has to join the two.
    void SetUp() override {
        PointCacheTest::SetUp();
        firstFile = WritePoints("cache/first.ept", FirstPoints);
        secondFile = WritePoints("cache/second.ept", SecondPoints);
        made = MakeTrack(mesh, temp.File("cache").string(), {"first.ept", "second.ept"});
    }

    // What the track writes for x, coordinate by coordinate.
    static std::vector<EptPoint> Blend(float x) {
        // The weight is worked out in double and then rounded to float, as the track does it. For
        // x = 1.5 it is -0.5, which is how the result runs on past the second file.
        const float w = static_cast<float>(1.0 - static_cast<double>(x));
        // The order of rounding matters: the second product is rounded to float on its own, the
        // first stays double, and the sum is rounded once more. For x = 1.5, a = -2 and b = 2 this
        // gives 1 + 3 = 4.
        const auto mix = [&](float a, float b) {
            return static_cast<float>(double{w} * a + double{static_cast<float>(double{x} * b)});
        };
        std::vector<EptPoint> points;
        for (std::size_t i = 0; i < FirstPoints.size(); ++i)
            points.push_back({mix(FirstPoints[i].x, SecondPoints[i].x),
                              mix(FirstPoints[i].y, SecondPoints[i].y),
                              mix(FirstPoints[i].z, SecondPoints[i].z)});
        return points;
    }

    EptNode* First() const { return made.keys[0]; }
    EptNode* Second() const { return made.keys[1]; }

    CacheTrack made;
    std::string firstFile, secondFile;
};

// With two keys the track blends by x; with one it writes that key's points and ignores x; with
// none it leaves the mesh alone.
TEST_F(PointCacheEvaluationTest, WritesOneFileOrTheBlendOfBoth) {
    struct Case {
        const char* what;
        bool first, second;
        float x;
        std::vector<EptPoint> expected;
    };
    // Worked out by hand rather than with Blend, so that the helper itself is checked against
    // plain numbers at the end of the test.
    const std::vector<EptPoint> mean = {{1, 2, -3}, {0, 2, 2.5f}, {15, 0, 0.2f}};
    const std::vector<EptPoint> beyond = {{3, 6, -9}, {4, -2, 4.5f}, {25, 20, 0.4f}};
    const Case cases[] = {
        {"x = 0: the first file exactly", true, true, 0.0f, FirstPoints},
        {"x = 1: the second file exactly", true, true, 1.0f, SecondPoints},
        {"x = 0.5: the mean", true, true, 0.5f, Blend(0.5f)},
        {"x = 1.5: on the line beyond the second", true, true, 1.5f, Blend(1.5f)},
        {"x = 0.3", true, true, 0.3f, Blend(0.3f)},
        {"only the first key, whatever x", true, false, 0.7f, FirstPoints},
        {"only the second key, whatever x", false, true, 0.2f, SecondPoints},
        {"no key", false, false, 0.5f, Still},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before each case, or the result of the case before could pass for this one.
        Points(mesh) = Still;
        EXPECT_EQ(Evaluate(made, mesh, c.x, c.first ? First() : nullptr, c.second ? Second() : nullptr), 1);
        EXPECT_TRUE(SameValues(Points(mesh), c.expected));
    }
    // The blend's rounding is what puts these on the plain values.
    EXPECT_TRUE(SameValues(Blend(0.5f), mean));
    EXPECT_TRUE(SameValues(Blend(1.5f), beyond));
    // Cases that leave a key out do not empty its slot, so one read lasts through the whole table.
    EXPECT_EQ(ReadsOf(firstFile), 1) << "a slot reads its file once";
    EXPECT_EQ(ReadsOf(secondFile), 1);
}

// On a key (x = 0 or 1, either sign of zero) the blend is bit for bit the arithmetic of any other x:
// the signs of zeros, infinities and NaNs with their payloads come out as they do there.
TEST_F(PointCacheEvaluationTest, OnAKeyTheBlendKeepsEveryBitOfItsArithmetic) {
    const auto f = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = f(0x7FC0BEEF), tiny = f(0x00000003);
    const std::vector<EptPoint> a = {{-0.0f, -0.0f, 0.0f}, {-0.0f, -0.0f, 1.5f}, {inf, nan, tiny}};
    const std::vector<EptPoint> b = {{0.0f, -0.0f, -0.0f}, {3.0f, -3.0f, inf}, {2.0f, 1.0f, f(0xFFA00001)}};
    WritePoints("cache/first.ept", a);
    WritePoints("cache/second.ept", b);
    for (float x : {0.0f, -0.0f, 1.0f, 0.5f}) {
        SCOPED_TRACE(x);
        const float w = static_cast<float>(1.0 - static_cast<double>(x));
        std::vector<EptPoint> expected;
        const auto mix = [&](float p, float q) {
            const float weighted = x * q;
            return static_cast<float>(double{w} * double{p} + double{weighted});
        };
        for (std::size_t i = 0; i < a.size(); ++i)
            expected.push_back({mix(a[i].x, b[i].x), mix(a[i].y, b[i].y), mix(a[i].z, b[i].z)});
        Evaluate(made, mesh, x, First(), Second());
        EXPECT_EQ(Bits(Points(mesh)), Bits(expected));
    }
}

// A slot goes by the path it was last asked for, not by the state of the file on disk. Blends at
// several x therefore share one read of each file.
TEST_F(PointCacheEvaluationTest, ACacheHitReadsNothing) {
    for (float x : {0.25f, 0.5f, 0.75f}) {
        EXPECT_EQ(Evaluate(made, mesh, x, First(), Second()), 1);
        EXPECT_TRUE(SameValues(Points(mesh), Blend(x))) << x;
    }
    EXPECT_EQ(ReadsOf(firstFile), 1);
    EXPECT_EQ(ReadsOf(secondFile), 1);

    // Rewritten on disk, the file is not read again while its slot is asked for the same path.
    WritePoints("cache/first.ept", SecondPoints);
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, First(), Second()), 1);
    EXPECT_TRUE(SameValues(Points(mesh), FirstPoints));
    EXPECT_EQ(ReadsOf(firstFile), 1);

    // An empty name in between empties the slot; the same file then comes in afresh.
    scene::SetParameter(First(), PathParameter, "");
    // The second key is left out from here on, so the first slot alone decides what the mesh gets.
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, First(), nullptr), 1);
    scene::SetParameter(First(), PathParameter, "first.ept");
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, First(), nullptr), 1);
    // The rewritten contents arrive only now, with the second read of the file.
    EXPECT_TRUE(SameValues(Points(mesh), SecondPoints));
    EXPECT_EQ(ReadsOf(firstFile), 2);
}

// Time passing a key asks one slot for the file the other holds: the slots trade files, and each
// step forward or back reads only the one new file. With one key only there is no trade.
TEST_F(PointCacheEvaluationTest, KeysOneFrameApartReadOneNewFileAStep) {
    std::vector<std::string> names;
    for (int j = 0; j < 5; ++j) {
        names.push_back("frame_" + std::to_string(j) + ".ept");
        WritePoints("frames/" + names.back(), {{float(j), 0, 0}, {0, float(j), 0}, {0, 0, float(j)}});
    }
    CacheTrack frames = MakeTrack(mesh, temp.File("frames").string(), names);
    struct Step {
        int first;   // the first key's index; -1 for none
        int second;  // the second key's; -1 for none
        int reads;
        float x0;  // the first point's x afterwards
    };
    const Step steps[] = {
        {0, 1, 2, 0.5f},                    // both slots fill
        {1, 2, 1, 1.5f},                    // forward: frame 1 moves over, frame 2 is read
        {2, 3, 1, 2.5f},  {2, 3, 0, 2.5f},  // the same pair again
        {1, 2, 1, 1.5f},                    // back: frame 2 moves to the second slot, frame 1 is read
        {2, -1, 1, 2.0f},                   // one key: the second slot is left alone, the first reads its own
        {3, 4, 2, 3.5f},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        const int before = Reads();
        Evaluate(frames, mesh, 0.5f, step.first < 0 ? nullptr : frames.keys[step.first],
                 step.second < 0 ? nullptr : frames.keys[step.second]);
        EXPECT_EQ(Reads() - before, step.reads) << "step " << i;
        EXPECT_EQ(Points(mesh)[0].x, step.x0) << "step " << i;
        EXPECT_EQ(Points(mesh)[1].y, step.x0) << "step " << i;
    }
}

// A slot takes over the other slot's points only while they are of the file as it is on the disk:
// the same file (device and inode), size and times of change as when the other slot read it. Every
// case plays keys a_0, a_1, a_2 of values 0, 1, 2 in one process, as a host that keeps its scene
// loaded does, and ends with what the files give at that time.
TEST_F(PointCacheEvaluationTest, ASlotTakesOverOnlyTheFileTheOtherSlotReadAsItIsNow) {
    const auto valued = [](float v) { return std::vector<EptPoint>{{v, v, v}, {v, v, v}, {v, v, v}}; };
    const auto stampOf = [&](const char* name) {
        struct stat status {};
        EXPECT_EQ(::stat(temp.File(std::string("keyed/") + name).c_str(), &status), 0);
        return status.st_mtim;
    };
    const auto setModified = [&](const char* name, timespec modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, modified};
        EXPECT_EQ(::utimensat(AT_FDCWD, temp.File(std::string("keyed/") + name).c_str(), times, 0), 0);
    };
    struct Step {
        enum class Kind { Play, Rewrite, RewriteKeepingTime, RewriteInTheSameSecond, Replace, Delete } kind;
        double time = 0;  // Play: the frame
    };
    using K = Step::Kind;
    struct Case {
        const char* what;
        std::vector<Step> steps;  // a Rewrite, Replace or Delete is of a_1, to the value 10
        float played;             // the mesh's coordinates afterwards
        int reads;                // opens of point files for reading, all steps together
        int32_t version = EPT_INTERFACE_VERSION;
    };
    const Case cases[] = {
        {"forward, unchanged: the second slot's file moves over", {{K::Play, 0.5}, {K::Play, 1.5}}, 1.5f, 3},
        {"backward, unchanged: the first slot's file moves over", {{K::Play, 1.5}, {K::Play, 0.5}}, 0.5f, 3},
        {"forward, a_1 rewritten in between", {{K::Play, 0.5}, {K::Rewrite}, {K::Play, 1.5}}, 6.0f, 4},
        {"the second slot is not handed the first's old a_1",
         {{K::Play, 1.5}, {K::Play, -0.5}, {K::Rewrite}, {K::Play, 0.5}},
         5.0f,
         4},
        {"a_1 deleted: nothing is written", {{K::Play, 0.5}, {K::Delete}, {K::Play, 1.5}}, 0.5f, 4},
        {"rewritten, the same size within the same second",
         {{K::Play, 0.5}, {K::RewriteInTheSameSecond}, {K::Play, 1.5}},
         6.0f,
         4},
        {"rewritten, its modification time set back",
         {{K::Play, 0.5}, {K::RewriteKeepingTime}, {K::Play, 1.5}},
         6.0f,
         4},
        {"replaced by another file of the same size",
         {{K::Play, 0.5}, {K::Replace}, {K::Play, 1.5}},
         6.0f,
         4},
        {"a table of 7502 tests every key's file before it is read: the same trade",
         {{K::Play, 0.5}, {K::Play, 1.5}, {K::Rewrite}, {K::Play, 0.5}},
         5.0f,
         5,
         EPT_FILE_STAMP_INTERFACE_VERSION},
        {"a table below 7502 tells no stamps: every file read as written",
         {{K::Play, 0.5}, {K::Play, 1.5}, {K::Play, 0.5}},
         0.5f,
         6,
         EPT_BLOCK_FILE_INTERFACE_VERSION},
        {"below 7502, a rewrite in between",
         {{K::Play, 0.5}, {K::Rewrite}, {K::Play, 1.5}},
         6.0f,
         4,
         EPT_BLOCK_FILE_INTERFACE_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(temp.File("keyed"));
        for (int j = 0; j < 3; ++j) WritePoints("keyed/a_" + std::to_string(j) + ".ept", valued(float(j)));
        // A fresh track: nothing is held from the case before.
        const CacheTrack keyed =
            MakeTrack(mesh, temp.File("keyed").string(), {"a_0.ept", "a_1.ept", "a_2.ept"});
        table.version = c.version;
        Points(mesh) = Still;
        const int before = Reads();
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case K::Play: {
                    const double t = step.time;
                    EptNode* const firstKey =
                        t < 0 ? nullptr : keyed.keys[std::min<std::size_t>(std::size_t(t), 2)];
                    EptNode* const secondKey = t >= 2 ? nullptr : keyed.keys[t < 0 ? 0 : std::size_t(t) + 1];
                    Evaluate(keyed, mesh, t < 0 ? 0.0f : static_cast<float>(t - std::floor(t)), firstKey,
                             secondKey);
                    break;
                }
                case K::Rewrite: WritePoints("keyed/a_1.ept", valued(10)); break;
                case K::RewriteKeepingTime: {
                    const timespec modified = stampOf("a_1.ept");
                    // The change time moves with any write, at the file system's grain: past one tick
                    // of the coarsest clock a kernel keeps it by.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    WritePoints("keyed/a_1.ept", valued(10));
                    setModified("a_1.ept", modified);
                    break;
                }
                case K::RewriteInTheSameSecond: {
                    const timespec modified = stampOf("a_1.ept");
                    WritePoints("keyed/a_1.ept", valued(10));
                    setModified("a_1.ept", {modified.tv_sec, (modified.tv_nsec + 1) % 1'000'000'000});
                    break;
                }
                case K::Replace:
                    WritePoints("keyed/a_1.new", valued(10));
                    std::filesystem::rename(temp.File("keyed/a_1.new"), temp.File("keyed/a_1.ept"));
                    break;
                case K::Delete: std::filesystem::remove(temp.File("keyed/a_1.ept")); break;
            }
        }
        EXPECT_TRUE(SameValues(Points(mesh), valued(c.played)));
        EXPECT_EQ(Reads() - before, c.reads);
        scene::RemoveLastTrack(mesh);
    }
}

// A slot reads a file of the count it holds over its own points: what the file is too short for
// reads as 0, not as the file before; other counts and missing files leave no trace of it either.
TEST_F(PointCacheEvaluationTest, ASlotReadOverItsPointsKeepsNothingOfTheFileBefore) {
    WritePoints("cache/other.ept", {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}});
    // The whole file is 40 bytes: 4 for the count and 12 for each of three points. Without the
    // last 14, 26 remain: the count, point 0, x and y of point 1, and two bytes of its z.
    const std::string bytes = PointFileBytes(FirstPoints);
    temp.WriteBytes("cache/short.ept", bytes.substr(0, bytes.size() - 14));  // ends within point 1's z
    temp.WriteBytes("cache/longer.ept", PointFileBytes({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}));
    // Fills the second slot with three points first, so that short.ept, also announcing three, is
    // read over them. Leftovers would show as an 8 in point 1 or as 9s in point 2.
    scene::SetParameter(Second(), PathParameter, "other.ept");
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, nullptr, Second()), 1);
    struct Case {
        const char* file;
        std::vector<EptPoint> expected;  // the mesh afterwards, from Still
    };
    // The order matters: short.ept has to follow other.ept directly, and other.ept comes back last
    // to show that the slot still works after a wrong count and a missing file.
    const Case cases[] = {
        {"short.ept", {FirstPoints[0], {FirstPoints[1].x, FirstPoints[1].y, 0}, {0, 0, 0}}},
        {"longer.ept", Still},
        {"missing.ept", Still},
        {"other.ept", {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        scene::SetParameter(Second(), PathParameter, c.file);
        Points(mesh) = Still;
        EXPECT_EQ(Evaluate(made, mesh, 0.0f, nullptr, Second()), 1);
        EXPECT_TRUE(SameValues(Points(mesh), c.expected));
    }
}

TEST_F(PointCacheEvaluationTest, NothingIsWrittenWhereACountDiffers) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"one point fewer", PointFileBytes({{1, 1, 1}, {2, 2, 2}})},
        {"one point more", PointFileBytes({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}})},
        {"no points", PointFileBytes({})},
        {"too short for its count", "hi"},
    };
    // Both keys name the same odd file, which is then tried as a pair and through the second key
    // alone. The two bytes of "hi" do not even fill the 4-byte count, so that file reads as empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("odd/") + c.what + ".ept";
        temp.WriteBytes(name, c.bytes);
        scene::SetParameter(made.sequence, PathParameter, temp.File("odd").string());
        scene::SetParameter(Second(), PathParameter, std::string(c.what) + ".ept");
        scene::SetParameter(First(), PathParameter, std::string(c.what) + ".ept");
        Points(mesh) = Still;
        Evaluate(made, mesh, 0.5f, First(), Second());
        EXPECT_TRUE(SameValues(Points(mesh), Still));
        Evaluate(made, mesh, 0.5f, nullptr, Second());
        EXPECT_TRUE(SameValues(Points(mesh), Still));
    }
    // A missing file and a mesh without points write nothing either.
    scene::SetParameter(First(), PathParameter, "missing.ept");
    Evaluate(made, mesh, 0.0f, First(), nullptr);
    EXPECT_TRUE(SameValues(Points(mesh), Still));
    // Wrong counts and missing files are passed over silently; nothing reaches the message log.
    EXPECT_TRUE(app::messages::Log().empty());
}

// What a file does not hold costs nothing: 16 bytes announcing 900 million points are read as no
// points, which plays as a file of another count than the mesh's does, without asking for memory.
TEST_F(PointCacheEvaluationTest, AFileAnnouncingFarMoreThanItHoldsTakesNoMemory) {
    std::string bytes = PointFileBytes({{1, 1, 1}});
    bytes.replace(0, 4, std::string("\x00\xE9\xA4\x35", 4));  // 900,000,000, little-endian
    temp.WriteBytes("cache/huge.ept", bytes);
    scene::SetParameter(Second(), PathParameter, "huge.ept");
    const std::uint64_t before = memory::RequestCount();
    Evaluate(made, mesh, 0.5f, First(), Second());
    EXPECT_TRUE(SameValues(Points(mesh), Still));
    Evaluate(made, mesh, 0.0f, nullptr, Second());
    EXPECT_TRUE(SameValues(Points(mesh), Still));
    EXPECT_EQ(memory::RequestCount() - before, 1u) << "only the first key's file";
    EXPECT_EQ(ReadsOf(temp.File("cache/huge.ept").string()), 1);
    EXPECT_TRUE(app::messages::Log().empty());
}

// The host tells of the failed open once, as of any read that fails: a file read at once is opened
// first without a report, and only the read that follows its existence test is reported.
TEST_F(PointCacheEvaluationTest, AFileThatDoesNotOpenIsNotTriedAgainWhileItsPathStays) {
    app::faults::MakeUnreadable(firstFile);
    Evaluate(made, mesh, 0.5f, First(), Second());
    const int tried = ReadsOf(firstFile);
    EXPECT_GE(tried, 1);
    Evaluate(made, mesh, 0.0f, First(), nullptr);
    EXPECT_TRUE(SameValues(Points(mesh), Still));
    EXPECT_EQ(ReadsOf(firstFile), tried) << "not tried again while its path stays";
    ASSERT_EQ(app::messages::Diagnostics().size(), 1u);
    EXPECT_NE(app::messages::Diagnostics()[0].find("first.ept: cannot open for reading"), std::string::npos);

    // Readable again, it comes in once another path has been asked for in between.
    app::faults::Clear();
    Evaluate(made, mesh, 0.0f, First(), nullptr);
    EXPECT_TRUE(SameValues(Points(mesh), Still));
    Evaluate(made, mesh, 0.0f, Second(), nullptr);
    Evaluate(made, mesh, 0.0f, First(), nullptr);
    EXPECT_TRUE(SameValues(Points(mesh), FirstPoints));
    EXPECT_EQ(ReadsOf(firstFile), tried + 1);
    EXPECT_EQ(app::messages::Diagnostics().size(), 1u);
}

// The group carries points too, so a write would be seen. The type is looked at before any file,
// hence no reads, and a null object is answered with 1 as well.
TEST_F(PointCacheEvaluationTest, AnObjectOfAnotherTypeIsNeitherReadNorWritten) {
    EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Group", Still);
    EXPECT_EQ(Evaluate(made, group, 0.5f, First(), Second()), 1);
    EXPECT_TRUE(SameValues(Points(group), Still));
    EXPECT_EQ(Reads(), 0);
    EXPECT_EQ(Evaluate(made, nullptr, 0.5f, First(), Second()), 1);
    EXPECT_EQ(Reads(), 0);
}

TEST_F(PointCacheEvaluationTest, AFileMissingFromTheFolderIsFoundBesideTheDocument) {
    // The document lives in temp; the file moved into a sub-folder of it.
    std::filesystem::remove(firstFile);
    const std::string moved = WritePoints("moved/away/first.ept", SecondPoints);
    scene::SetParameter(made.sequence, PathParameter, "/no/longer/here");
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, First(), nullptr), 1);
    EXPECT_TRUE(SameValues(Points(mesh), SecondPoints));
    EXPECT_EQ(ReadsOf(moved), 1);
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), temp.File("moved/away").string())
        << "the sequence now names the folder where the file was found";
    // Only the search is told of: no open of the file where it is not.
    ASSERT_EQ(app::messages::Diagnostics().size(), 1u);
    EXPECT_NE(app::messages::Diagnostics()[0].find("first.ept: not in its track's folder"),
              std::string::npos);

    // Found nowhere: the joined path stands, the slot holds nothing, the folder stays.
    scene::SetParameter(First(), PathParameter, "nowhere.ept");
    Points(mesh) = Still;
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, First(), nullptr), 1);
    EXPECT_TRUE(SameValues(Points(mesh), Still));
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), temp.File("moved/away").string());
    ASSERT_EQ(app::messages::Diagnostics().size(), 2u);
    EXPECT_NE(app::messages::Diagnostics()[1].find("nowhere.ept: cannot open for reading"),
              std::string::npos);
}

// The second key is looked for where the first key's search moved the folder: both files moved
// away together are found with one search, and play.
TEST_F(PointCacheEvaluationTest, TheSecondKeyIsLookedForWhereTheFirstKeysSearchMovedTheFolder) {
    for (const std::string& file : {firstFile, secondFile}) std::filesystem::remove(file);
    const std::string movedFirst = WritePoints("moved/first.ept", FirstPoints);
    const std::string movedSecond = WritePoints("moved/second.ept", SecondPoints);
    WritePoints("elsewhere/second.ept", Still);  // where a search of its own might look first
    scene::SetParameter(made.sequence, PathParameter, temp.File("cache").string());
    Evaluate(made, mesh, 0.5f, First(), Second());
    EXPECT_TRUE(SameValues(Points(mesh), Blend(0.5f)));
    EXPECT_EQ(ReadsOf(movedFirst), 1);
    EXPECT_EQ(ReadsOf(movedSecond), 1);
    EXPECT_EQ(scene::Parameter(made.sequence, PathParameter), temp.File("moved").string());
    EXPECT_EQ(app::messages::Diagnostics().size(), 1u) << "one search";
}

TEST_F(PointCacheEvaluationTest, NodesWithoutParameterContainersReadAsEmpty) {
    // A key without a container names no file: its slot empties and nothing is written.
    Evaluate(made, mesh, 0.0f, First(), nullptr);
    EXPECT_TRUE(SameValues(Points(mesh), FirstPoints));
    Points(mesh) = Still;
    // Takes the container away after the slot was filled, so a slot that kept its old points would
    // write FirstPoints again.
    First()->parameters.reset();
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, First(), nullptr), 1);
    EXPECT_TRUE(SameValues(Points(mesh), Still));

    // A sequence without one gives no folder: the name alone is looked for beside the document, and
    // there is no folder to rewrite.
    const std::string beside = WritePoints("second.ept", FirstPoints);
    made.sequence->parameters.reset();
    EXPECT_EQ(Evaluate(made, mesh, 0.0f, nullptr, Second()), 1);
    EXPECT_TRUE(SameValues(Points(mesh), FirstPoints));
    EXPECT_EQ(ReadsOf(beside), 1);
    // No sequence at all is the same.
    Points(mesh) = Still;
    // The same track is evaluated with a null sequence in place of one without parameters.
    EXPECT_EQ(Evaluate(CacheTrack{made.track, nullptr, {}}, mesh, 0.0f, nullptr, Second()), 1);
    EXPECT_TRUE(SameValues(Points(mesh), FirstPoints));
}

// Works on the entries of the registered record instead of the host's table, because destroying
// the object's contents and freeing its block are to be seen as two steps.
TEST_F(PointCacheEvaluationTest, DestroyWithoutFreeReleasesTheSlotsButNotTheObject) {
    const EptNodeTypeRecord* record = registry::NodeTypeRecord(EPT_KIND_TRACK, PointCacheId);
    const EptNodeAllocator allocate = record->Allocate;
    const EptDestroyEntry destroy = record->Destroy;
    const EptTrackEvaluateEntry evaluate = record->Evaluate;
    const std::size_t before = memory::OutstandingBlocks();
    void* track = allocate();
    ASSERT_NE(track, nullptr);
    // Both keys are passed so that both slots fill; with one key the second slot would stay empty
    // and the release below would prove less.
    evaluate(track, 0, document, mesh, made.sequence, 0, 0, 0, 0.5f, First(), Second(), 0);
    // The 1 stands for the object's own block; whatever lies beyond it belongs to the slots.
    EXPECT_GT(memory::OutstandingBlocks(), before + 1) << "both slots hold points and paths";

    // The 0 asks for destruction without freeing, so the block stays with the caller.
    destroy(track, 0);
    EXPECT_EQ(memory::OutstandingBlocks(), before + 1) << "only the object's block is left";
    bool objectLeft = false;
    for (const auto& held : memory::OutstandingByTag())
        objectLeft = objectLeft || held.tag == "animator.cpp:44";
    EXPECT_TRUE(objectLeft);
    // The object is already destroyed, so its memory is handed back as a plain block and not
    // through FreeNode.
    table.FreeMemory(track);
}

}  // namespace
