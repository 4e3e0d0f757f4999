// The track filler of the built module, run as a person runs it: the active mesh, a folder chosen
// in the host's chooser, and the track, sequence and keys it leaves on the object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "tests/support/point_cache_fixture.h"

// Host times as values, found by lookup from the ABI's own type.
static bool operator==(const EptTime& a, const EptTime& b) {
    // Compares the two fields as they stand, without reducing them: 6/24 and 1/4 are unequal here.
    // Expected times must therefore be written in the reduced form that the module leaves.
    return a.numerator == b.numerator && a.denominator == b.denominator;
}
static std::ostream& operator<<(std::ostream& out, const EptTime& time) {
    return out << time.numerator << "/" << time.denominator;
}

namespace {

using namespace ept_test;
namespace scene = app::scene;
namespace choosers = app::choosers;
namespace registry = app::registry;
namespace memory = app::memory;
namespace fs = std::filesystem;

const std::vector<EptPoint> MeshPoints = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

// One key as the tests see it: the file named in its path parameter and the time it sits at. The
// defaulted comparison uses the EptTime operator above, so times must match in both numerator and
// denominator.
struct Frame {
    std::string file;
    EptTime time;
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& frame) {
    return out << frame.file << " @ " << frame.time;
}

class TrackFillerTest : public PointCacheTest {
protected:
    // Files of the folder, each a point file of the mesh's size unless its name says otherwise.
    std::string Folder(const std::string& name, const std::vector<std::string>& files) {
        // A file name may carry a subfolder, as in "sub/m_4.ept", because it is simply appended to
        // the folder's path. The absolute path is returned, ready to be a chooser answer.
        const fs::path folder = temp.MakeFolder(name);
        for (const std::string& file : files) WritePoints(name + "/" + file, MeshPoints);
        return folder.string();
    }

    // Runs the command with the chooser answering folder.
    void Fill(const std::string& folder) {
        // The answer must be queued before the command runs, since the command asks for the folder
        // while it is running.
        choosers::QueueAnswer(folder);
        // The tests also expect 1 from a cancelled or disabled run, so this result does not show
        // that a track was made. Callers have to look at the scene for that.
        EXPECT_EQ(registry::RunCommand(TrackFillerCommandId, document), 1);
    }

    // Takes the keys in child order without sorting them by time, so comparing the result also
    // checks the order in which they were inserted.
    static std::vector<Frame> Keys(EptNode* sequence) {
        std::vector<Frame> frames;
        for (EptNode* key : scene::Children(sequence))
            frames.push_back({scene::Parameter(key, PathParameter), scene::KeyTime(key)});
        return frames;
    }

    // The sequence of the object's only track.
    EptNode* OnlySequence(EptObject* object) {
        // The ASSERT macros cannot be used in a function that returns a value, so each count is
        // expected and then tested again before indexing. Callers assert that the result is not
        // null.
        const auto& tracks = scene::Tracks(object);
        EXPECT_EQ(tracks.size(), 1u);
        if (tracks.size() != 1) return nullptr;
        const auto& sequences = scene::Children(tracks[0]);
        EXPECT_EQ(sequences.size(), 1u);
        return sequences.size() == 1 ? sequences[0] : nullptr;
    }

    static const std::vector<std::string>& Messages() { return app::messages::Log(); }
};

// Gives frame / rate as a fraction divided by the greatest common divisor. At(6, 24) finds 6 and
// gives 1/4; At(2) finds 2 and gives 1/15. The divisor comes from the absolute value, so the sign
// stays in the numerator: At(-1) is -1/30. Frames and rates must be whole, because the casts drop
// any fraction.
EptTime At(float frame, float rate = 30) {
    // Reduced as the module reduces them.
    int a = static_cast<int>(frame < 0 ? -frame : frame), b = static_cast<int>(rate);
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    if (frame == 0) return {0, 1};
    return {frame / a, rate / a};
}

TEST_F(TrackFillerTest, KeysInTheOrderOfTheNumbersOneFrameApart) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> keys;
    };
    // The number alone decides the order: take_3_7 comes before take_2_15 because 7 < 15, and b_x
    // reads as 0 and so falls between -2 and 1. The rows with equal numbers pin an exact order
    // that is not the order of the names, so a change of sorting method can fail them.
    const Case cases[] = {
        {"listed out of order", {"a_3.ept", "a_1.ept", "a_2.ept"}, {"a_1.ept", "a_2.ept", "a_3.ept"}},
        {"numbers with gaps", {"x_30.ept", "x_10.ept", "x_20.ept"}, {"x_10.ept", "x_20.ept", "x_30.ept"}},
        {"leading zeros", {"walk_0012.ept", "walk_9.ept"}, {"walk_9.ept", "walk_0012.ept"}},
        {"only the last underscore counts",
         {"take_2_15.ept", "take_3_7.ept"},
         {"take_3_7.ept", "take_2_15.ept"}},
        {"no underscore: the whole name", {"0005.ept", "3.ept"}, {"3.ept", "0005.ept"}},
        {"letters read as 0, minus signs kept",
         {"b_x.ept", "b_-2.ept", "b_1.ept"},
         {"b_-2.ept", "b_x.ept", "b_1.ept"}},
        {"two equal numbers swap", {"A_1.ept", "B_1.ept"}, {"B_1.ept", "A_1.ept"}},
        {"three equal numbers", {"A_1.ept", "B_1.ept", "C_1.ept"}, {"B_1.ept", "C_1.ept", "A_1.ept"}},
        {"one file", {"only_4.ept"}, {"only_4.ept"}},
        {"other suffixes and folders ignored",
         {"m_2.ept", "m_1.obj", "m_0.EPT", "m_3.ept.bak", "sub/m_4.ept", "m_5.ept/m_6.ept"},
         {"m_2.ept"}},
        {"the suffix in the key is always ept", {"two.dots_8.ept"}, {"two.dots_8.ept"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a mesh of its own, made active before the run, so that OnlySequence finds
        // just the track of this row.
        EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, c.what, MeshPoints);
        scene::SetActiveObject(document, object);
        const std::string folder = Folder("case" + std::to_string(run++), c.files);
        Fill(folder);

        EptNode* sequence = OnlySequence(object);
        ASSERT_NE(sequence, nullptr);
        std::vector<Frame> expected;
        // Key times come from the position in the sorted list, not from the number in the name:
        // x_10, x_20 and x_30 land on 0/1, 1/30 and 1/15.
        for (std::size_t j = 0; j < c.keys.size(); ++j) expected.push_back({c.keys[j], At(float(j))});
        EXPECT_EQ(Keys(sequence), expected);
        EXPECT_EQ(scene::Parameter(sequence, PathParameter), folder);
        EXPECT_EQ(scene::SequenceStart(sequence), At(0));
        // The end is the time of the last key, not one frame past it. Three files end at frame 2,
        // which is 1/15, and a single file starts and ends at 0/1.
        EXPECT_EQ(scene::SequenceEnd(sequence), At(float(c.keys.size() - 1)));
    }
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TrackFillerTest, TimesFollowTheDocumentsFrameRate) {
    // The rate has to be set before the run, because the key times are worked out from it then.
    ASSERT_TRUE(scene::SetFrameRate(document, 24));
    Fill(Folder("walk", {"w_1.ept", "w_2.ept", "w_3.ept", "w_4.ept", "w_5.ept", "w_6.ept", "w_7.ept"}));
    EptNode* sequence = OnlySequence(mesh);
    ASSERT_NE(sequence, nullptr);
    const auto keys = Keys(sequence);
    ASSERT_EQ(keys.size(), 7u);
    // Key 6 is 6/24 divided by 6, and key 3 is 3/24 divided by 3. Unreduced fractions would fail,
    // since the fields are compared exactly.
    EXPECT_EQ(keys[6].time, (EptTime{1, 4})) << "frame 6 at 24 frames a second";
    EXPECT_EQ(keys[3].time, (EptTime{1, 8}));
    EXPECT_EQ(scene::SequenceEnd(sequence), (EptTime{1, 4}));

    // Running again makes another track beside the first.
    Fill(temp.File("walk").string());
    // Counted directly, since OnlySequence would fail on an object with two tracks.
    EXPECT_EQ(scene::Tracks(mesh).size(), 2u);
}

TEST_F(TrackFillerTest, EnabledOnlyForAnActiveMesh) {
    const std::string folder = Folder("walk", {"w_1.ept"});
    EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Group");
    // A second document that is given no objects, for the row where a document exists but nothing
    // in it is active.
    EptDocument* empty = scene::CreateDocument();
    struct Case {
        const char* what;
        EptDocument* document;
        EptObject* active;
        int32_t state;
    };
    const Case cases[] = {
        {"a mesh", document, mesh, EPT_COMMAND_ENABLED},
        {"a group", document, group, 0},
        {"no active object", empty, nullptr, 0},
        {"no document", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row without a document has nowhere to set an active object; its null goes straight
        // to the query and the command.
        if (c.document) scene::SetActiveObject(c.document, c.active);
        EXPECT_EQ(registry::QueryCommandState(TrackFillerCommandId, c.document), c.state);
        // The enabled row ends with the query. Everything below is about running the command while
        // it is disabled.
        if (c.state != 0) continue;
        // Invoked anyway, it asks for nothing and makes nothing.
        choosers::QueueAnswer(folder);
        EXPECT_EQ(registry::RunCommand(TrackFillerCommandId, c.document), 1);
        EXPECT_TRUE(choosers::Requests().empty());
        // The queued answer is still waiting, which together with the empty request list shows
        // that the chooser was never reached.
        EXPECT_EQ(choosers::Pending(), 1u);
        EXPECT_TRUE(scene::Tracks(group).empty());
        // Drops the unused answer; otherwise the next row would find two pending instead of one.
        // Asking at the terminal is switched off after the reset, so that the reset cannot undo
        // it.
        app::ResetChoosers();
        choosers::SetAskTerminal(false);
    }
}

TEST_F(TrackFillerTest, AQuietEndMakesNothing) {
    struct Case {
        const char* what;
        bool cancel;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"cancelled chooser", true, {"w_1.ept"}},
        {"empty folder", false, {}},
        {"no point files", false, {"w_1.obj", "notes.txt", "sub/w_2.ept"}},
        {"an unreadable folder", false, {"w_1.ept"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Folder("quiet" + std::to_string(run++), c.files);
        // The row is picked out by its text, so this string and the one in the table must change
        // together. If they differ, the folder stays readable and the run makes a track.
        if (std::string(c.what) == "an unreadable folder") app::faults::MakeUnreadable(folder);
        if (c.cancel) {
            choosers::QueueCancel();
            EXPECT_EQ(registry::RunCommand(TrackFillerCommandId, document), 1);
        } else {
            Fill(folder);
        }
        // The rows share the fixture's mesh, so a track made by one row would also fail the rows
        // after it.
        EXPECT_TRUE(scene::Tracks(mesh).empty());
        EXPECT_EQ(scene::LooseNodeCount(), 0u);
    }
    // Requests pile up over the whole loop, one for each row, the cancelled one included. A new
    // row in the table raises this count.
    ASSERT_EQ(choosers::Requests().size(), 4u);
    EXPECT_EQ(choosers::Requests()[0].mode, EPT_SELECT_FOLDER);
    EXPECT_EQ(choosers::Requests()[0].title, "Choose the folder of numbered point files");
    EXPECT_EQ(choosers::Requests()[0].proposed, "");
    EXPECT_TRUE(Messages().empty());
}

// Between the counting pass and the collecting pass the folder changes, or memory runs short.
TEST_F(TrackFillerTest, AFolderThatChangesBetweenThePassesOrMemoryThatRunsShort) {
    struct Case {
        const char* what;
        std::vector<std::string> added;    // before the second pass
        std::vector<std::string> removed;  // before the second pass
        int failRequest;                   // the n-th memory request of the run is refused; 0: none
        std::vector<std::string> keys;
        std::vector<std::string> messages;
    };
    // Request 1 is the reservation for the counted files; when it is refused, all three keys still
    // arrive. Request 2 is the growth for a fourth file, so refusing it loses only a_9. When every
    // file is gone, the track and sequence are still made, with no keys.
    const Case cases[] = {
        {"no memory to reserve: the array grows as it goes",
         {},
         {},
         1,
         {"a_1.ept", "a_2.ept", "a_3.ept"},
         {"NO MEMORY: stack.cpp 218"}},
        {"a file gained", {"a_9.ept"}, {}, 0, {"a_1.ept", "a_2.ept", "a_3.ept", "a_9.ept"}, {}},
        {"a file gained and no memory for it",
         {"a_9.ept"},
         {},
         2,
         {"a_1.ept", "a_2.ept", "a_3.ept"},
         {"NO MEMORY: stack.cpp 218"}},
        {"a file lost", {}, {"a_2.ept"}, 0, {"a_1.ept", "a_3.ept"}, {}},
        {"every file lost", {}, {"a_1.ept", "a_2.ept", "a_3.ept"}, 0, {}, {"NO MEMORY: stack.cpp 98"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::messages::SetEcho(false);
        EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, c.what, MeshPoints);
        scene::SetActiveObject(document, object);
        const std::string name = "changing" + std::to_string(run++);
        const std::string folder = Folder(name, {"a_3.ept", "a_1.ept", "a_2.ept"});
        // The log keeps the messages of earlier rows, so only what is added from here on is
        // compared.
        const std::size_t messagesBefore = Messages().size();
        // An odd start is the counting pass and an even one the collecting pass. The refusal is
        // armed as counting begins, so that requests made while setting up the scene do not use up
        // its count. Files change just before collecting, when the count is already taken.
        beforeListing = [&](int start) {
            if (start % 2 != 0) {
                if (c.failRequest) memory::FailNthRequest(c.failRequest);
                return;
            }
            for (const std::string& file : c.added) WritePoints(name + "/" + file, MeshPoints);
            for (const std::string& file : c.removed) fs::remove(temp.File(name + "/" + file));
        };
        Fill(folder);
        // The hook holds references to this row's locals, so it must be cleared before they go out
        // of scope. Clearing the failures keeps an unused refusal from hitting the next row.
        beforeListing = nullptr;
        memory::ClearFailures();

        EptNode* sequence = OnlySequence(object);
        ASSERT_NE(sequence, nullptr);
        std::vector<std::string> keys;
        for (const Frame& frame : Keys(sequence)) keys.push_back(frame.file);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(std::vector<std::string>(Messages().begin() + messagesBefore, Messages().end()),
                  c.messages);
        // The end counts the records, wherever the keys stopped: -1 for none.
        EXPECT_EQ(scene::SequenceEnd(sequence), At(float(c.keys.size()) - 1));
    }
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
}

TEST_F(TrackFillerTest, NoTrackSequenceOrKeyFromTheHost) {
    struct Case {
        const char* refused;  // allocation tag
        bool inserted;
        std::size_t keys;
    };
    // Each tag must match the one its allocation carries; otherwise nothing is refused and the row
    // fails. Losing the track or the sequence leaves the object without a track, while losing the
    // keys still leaves an inserted, empty sequence.
    const Case cases[] = {
        {"animator.cpp:44", false, 0},  // track
        {"animator.cpp:35", false, 0},  // sequence
        {"animator.cpp:24", true, 0},   // keys
    };
    const std::string folder = Folder("walk", {"w_1.ept", "w_2.ept"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, c.refused, MeshPoints);
        scene::SetActiveObject(document, object);
        memory::FailRequestsTagged(c.refused);
        Fill(folder);
        memory::ClearFailures();
        EXPECT_EQ(scene::LooseNodeCount(), 0u) << "whatever was made is freed or inserted";
        if (!c.inserted) {
            EXPECT_TRUE(scene::Tracks(object).empty());
            continue;
        }
        EptNode* sequence = OnlySequence(object);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(Keys(sequence).size(), c.keys);
        // Two files put the end at frame 1, which is 1/30, although no key was made.
        EXPECT_EQ(scene::SequenceEnd(sequence), At(1)) << "the end still counts every file";
    }
    // Refusals from the host leave no message, unlike the array's own memory shortages in the test
    // above.
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
