// The export command through the built module: the active object decides between one point file
// through the save chooser and one file per direct mesh child into a chosen folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/choosers.h"
#include "app/services/messages.h"
#include "app/services/registry.h"
#include "tests/support/module_fixture.h"

namespace {

namespace choosers = app::choosers;
namespace scene = app::scene;
using ept_test::Entries;
using ept_test::ExportCommandId;
using ept_test::PointFileBytes;

constexpr int32_t LightType = 5200;  // any kind the command does not know

// The three sets have different lengths, so exporting the wrong mesh changes the size of the file
// and not just its values.
const std::vector<EptPoint> CubePoints = {{1, 2, 3}, {-4.5f, 5, 0.25f}, {7, 8, 9}};
const std::vector<EptPoint> ArmPoints = {{1, 1, 1}};
const std::vector<EptPoint> LegPoints = {{2, 2, 2}, {3, 3, 3}};

// Every test starts with a new document, and the command learns what to export from that
// document's active object. Objects added by earlier cases of a table stay in the document, which
// does no harm because each case makes its own object active before the command runs.
class ExportTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        document = scene::CreateDocument();
    }

    // A null parent puts the object at the top level. The points may be left out, as they are for
    // groups.
    EptObject* Add(EptObject* parent, int32_t type, std::string name, std::vector<EptPoint> points = {}) {
        return scene::AddObject(document, parent, type, std::move(name), std::move(points));
    }

    // Runs the command on the document with object active; the command answers 1 whatever it did.
    void RunWith(EptObject* object) {
        scene::SetActiveObject(document, object);
        EXPECT_EQ(app::registry::RunCommand(ExportCommandId, document), 1);
    }

    EptDocument* document = nullptr;
};

TEST_F(ExportTest, ASingleMeshGoesToTheFileChosenInTheSaveChooser) {
    struct Case {
        const char* name;
        // Queued as the chooser's answer, so it stands for the path the user settles on, which may
        // differ from the proposed name.
        std::optional<std::string> answer;  // relative to the temporary folder; nullopt cancels
        const char* proposed;
        const char* written;  // "" for none
    };
    // The proposed name drops the last dot and what follows, so "Cube.1" gives "Cube.ept", and it
    // turns the slash and the colon of "a/b:c" into underscores. The path that comes back is
    // treated separately: "frame10.txt" and "frame11" both end in .ept, whatever was proposed.
    const Case cases[] = {
        {"Cube", "Cube.ept", "Cube.ept", "Cube.ept"},
        {"Cube", "frame10.txt", "Cube.ept", "frame10.ept"},  // the typed suffix gives way
        {"Cube", "frame11", "Cube.ept", "frame11.ept"},
        {"Cube.1", "Cube.ept", "Cube.ept", "Cube.ept"},
        {"a/b:c", "a_b_c.ept", "a_b_c.ept", "a_b_c.ept"},
        {"", "unnamed.ept", "unnamed.ept", "unnamed.ept"},  // visible, never ".ept"
        {"Cube", std::nullopt, "Cube.ept", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.answer.value_or("(cancel)"));
        // A new folder for each case, because several cases write Cube.ept and the listing must
        // show this case's file alone.
        const ept_test::TempDir out;
        EptObject* cube = Add(nullptr, EPT_OBJECT_MESH, c.name, CubePoints);
        // Requests pile up over the table, so the check below is for exactly one more and not for
        // a total.
        const std::size_t before = choosers::Requests().size();
        // The chooser's answer has to be waiting before the command runs, since the command asks
        // for it on the way.
        if (c.answer)
            choosers::QueueAnswer(out.File(*c.answer).string());
        else
            choosers::QueueCancel();

        RunWith(cube);

        // ASSERT, because back() below would otherwise read an older case's request, or an empty
        // list in the first case.
        ASSERT_EQ(choosers::Requests().size(), before + 1);
        const choosers::Request& request = choosers::Requests().back();
        EXPECT_EQ(request.mode, EPT_SELECT_SAVE);
        EXPECT_EQ(request.proposed, c.proposed);
        EXPECT_EQ(request.title, "Point file to write the object's points to");
        // Tests the first character: an empty string starts with its ending zero, which means that
        // no file is expected.
        if (*c.written) {
            // The listing must hold this one name, so a file left under the typed suffix, such as
            // frame10.txt, would fail here.
            EXPECT_EQ(Entries(out.Path()), std::vector<std::string>{c.written});
            EXPECT_EQ(out.ReadBytes(c.written), PointFileBytes(CubePoints));
        } else {
            EXPECT_TRUE(Entries(out.Path()).empty());
        }
    }
    EXPECT_TRUE(app::messages::Log().empty());          // the command reports nothing itself
    EXPECT_TRUE(app::messages::ProgressLog().empty());  // nor shows progress for one file
}

// The first export writes three points and the second only two. Comparing all the bytes therefore
// shows that nothing of the longer first file is left behind the shorter second one.
TEST_F(ExportTest, ExportingAgainToTheSamePathLeavesTheCurrentPoints) {
    EptObject* cube = Add(nullptr, EPT_OBJECT_MESH, "Cube", CubePoints);
    choosers::QueueAnswer(temp.File("Cube.ept").string());
    RunWith(cube);
    // Changes the points of the same object in place, so the second run passes only if the command
    // reads them again when invoked.
    scene::Points(cube) = LegPoints;
    choosers::QueueAnswer(temp.File("Cube.ept").string());
    RunWith(cube);
    EXPECT_EQ(temp.ReadBytes("Cube.ept"), PointFileBytes(LegPoints));
}

// One child of a group, and its own children.
struct Child {
    int32_t type;
    std::string name;
    std::vector<EptPoint> points;
    // A vector of the type still being defined is allowed since C++17; a plain Child member would
    // not be.
    std::vector<Child> children;
};

TEST_F(ExportTest, AGroupWritesEveryDirectMeshChildIntoTheChosenFolder) {
    struct Written {
        std::string name;
        std::vector<EptPoint> points;
    };
    struct Case {
        const char* what;
        std::vector<Child> children;
        // Listed in the order the folder listing gives, by character code: "Leg.ept" stands before
        // "a_b_c.ept" because capitals sort before small letters. A new case must keep to this or
        // the name comparison fails.
        std::vector<Written> written;
        // Follows the order of the children, not of the files. A mesh with an empty name gives ""
        // as well, so that case expects "" twice: once for the mesh and once for the clear.
        std::vector<std::string> progress;  // "" for the clear
    };
    // Two meshes named Arm share one file, and the later write wins: Arm.ept ends with LegPoints
    // while the progress shows Arm twice. An empty name becomes "unnamed", but ".hidden" loses
    // everything from its last dot and becomes ".ept", so those two do not collide. A mesh without
    // points is still shown in the progress although it gives no file.
    const Case cases[] = {
        {"meshes around another kind",
         {{EPT_OBJECT_MESH, "Arm", ArmPoints, {}},
          {LightType, "Light", {}, {}},
          {EPT_OBJECT_MESH, "Leg", LegPoints, {}}},
         {{"Arm.ept", ArmPoints}, {"Leg.ept", LegPoints}},
         {"Arm", "Leg", ""}},
        {"only direct children",
         {{EPT_OBJECT_MESH, "Arm", ArmPoints, {}},
          {EPT_OBJECT_GROUP, "Hand", {}, {{EPT_OBJECT_MESH, "Finger", LegPoints, {}}}}},
         {{"Arm.ept", ArmPoints}},
         {"Arm", ""}},
        {"a mesh's own children stay out",
         {{EPT_OBJECT_MESH, "Arm", ArmPoints, {{EPT_OBJECT_MESH, "Finger", LegPoints, {}}}}},
         {{"Arm.ept", ArmPoints}},
         {"Arm", ""}},
        {"two of one name: the later one's points",
         {{EPT_OBJECT_MESH, "Arm", ArmPoints, {}}, {EPT_OBJECT_MESH, "Arm", LegPoints, {}}},
         {{"Arm.ept", LegPoints}},
         {"Arm", "Arm", ""}},
        {"names made safe, the progress shows them unchanged",
         {{EPT_OBJECT_MESH, "a/b:c", ArmPoints, {}}, {EPT_OBJECT_MESH, "Leg.001", LegPoints, {}}},
         {{"Leg.ept", LegPoints}, {"a_b_c.ept", ArmPoints}},
         {"a/b:c", "Leg.001", ""}},
        {"an empty name lands inside the folder",
         {{EPT_OBJECT_MESH, "", ArmPoints, {}}},
         {{"unnamed.ept", ArmPoints}},
         {"", ""}},
        {"nothing before the last dot keeps its own file beside \"unnamed\"",
         {{EPT_OBJECT_MESH, "unnamed", ArmPoints, {}}, {EPT_OBJECT_MESH, ".hidden", LegPoints, {}}},
         {{".ept", LegPoints}, {"unnamed.ept", ArmPoints}},
         {"unnamed", ".hidden", ""}},
        {"a mesh without points gives no file", {{EPT_OBJECT_MESH, "Arm", {}, {}}}, {}, {"Arm", ""}},
        {"no mesh children", {{LightType, "Light", {}, {}}}, {}, {""}},
        {"no children at all", {}, {}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t progressBefore = app::messages::ProgressLog().size();
        const ept_test::TempDir out;
        EptObject* group = Add(nullptr, EPT_OBJECT_GROUP, "Body");
        // A lambda cannot call itself by name when its type is deduced, so it receives itself as a
        // parameter. The written return type is needed, because the recursive call comes before
        // the compiler could deduce one.
        auto addAll = [&](auto& self, EptObject* parent, const std::vector<Child>& children) -> void {
            // Each child is added before its own children, which need the new object as their
            // parent, and siblings keep the order of the table.
            for (const Child& child : children)
                self(self, Add(parent, child.type, child.name, child.points), child.children);
        };
        addAll(addAll, group, c.children);
        // Queued in every case, even in the two without mesh children, whose runs still end by
        // clearing the progress.
        choosers::QueueAnswer(out.Path().string());

        RunWith(group);

        const choosers::Request& request = choosers::Requests().back();
        EXPECT_EQ(request.mode, EPT_SELECT_FOLDER);
        EXPECT_EQ(request.proposed, "");
        EXPECT_EQ(request.title, "Folder to write one point file per mesh object into");
        std::vector<std::string> names;
        for (const Written& file : c.written) {
            names.push_back(file.name);
            EXPECT_EQ(out.ReadBytes(file.name), PointFileBytes(file.points)) << file.name;
        }
        // Checks for surplus files too: Finger.ept, from a mesh one level further down, would show
        // up here.
        EXPECT_EQ(Entries(out.Path()), names);
        const auto& progress = app::messages::ProgressLog();
        EXPECT_EQ(std::vector<std::string>(progress.begin() + progressBefore, progress.end()), c.progress);
        EXPECT_TRUE(app::messages::Log().empty());
    }
}

TEST_F(ExportTest, ACancelledFolderChooserWritesAndShowsNothing) {
    EptObject* group = Add(nullptr, EPT_OBJECT_GROUP, "Body");
    // The group has a mesh to export, so the absence of files can only come from the cancel.
    Add(group, EPT_OBJECT_MESH, "Arm", ArmPoints);
    choosers::QueueCancel();
    RunWith(group);
    EXPECT_EQ(choosers::Requests().size(), 1u);
    // Not even the clearing entry is there, unlike a run into a chosen folder that finds no
    // meshes, which leaves one "".
    EXPECT_TRUE(app::messages::ProgressLog().empty());
    EXPECT_TRUE(app::WriteJournal().empty());
}

TEST_F(ExportTest, EnabledForMeshesAndGroupsOnly) {
    struct Case {
        const char* what;
        int32_t type;  // 0: no active object
        bool noDocument;
        int32_t state;
    };
    const Case cases[] = {
        {"mesh", EPT_OBJECT_MESH, false, EPT_COMMAND_ENABLED},
        {"group", EPT_OBJECT_GROUP, false, EPT_COMMAND_ENABLED},
        {"another kind", LightType, false, 0},
        {"no active object", 0, false, 0},
        {"no document", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every kind gets points, so the light is refused for its type and not for having nothing
        // to write.
        EptObject* object = c.type ? Add(nullptr, c.type, "Thing", CubePoints) : nullptr;
        scene::SetActiveObject(document, object);
        EptDocument* given = c.noDocument ? nullptr : document;
        EXPECT_EQ(app::registry::QueryCommandState(ExportCommandId, given), c.state);
        // Invoked anyway, a disabled command asks nothing and writes nothing.
        if (c.state == 0) {
            EXPECT_EQ(app::registry::RunCommand(ExportCommandId, given), 1);
            // This looks at the whole list, which works because the enabled cases are only queried
            // and never run. Running one of them here would leave a request behind and break the
            // cases after it.
            EXPECT_TRUE(choosers::Requests().empty());
            EXPECT_TRUE(app::WriteJournal().empty());
        }
    }
}

// A target that cannot be opened or written: the module goes on quietly, and the host's journal is
// where the failure shows.
TEST_F(ExportTest, FailedTargetsShowInTheHostsJournalOnly) {
    const auto blocked = temp.MakeFolder("blocked");
    app::faults::MakeUnwritable(blocked.string());
    EptObject* group = Add(nullptr, EPT_OBJECT_GROUP, "Body");
    Add(group, EPT_OBJECT_MESH, "Arm", ArmPoints);
    Add(group, EPT_OBJECT_MESH, "Leg", LegPoints);
    choosers::QueueAnswer(blocked.string());
    RunWith(group);
    // Two entries show that the second mesh was tried although the first had failed.
    ASSERT_EQ(app::WriteJournal().size(), 2u);
    for (const app::WrittenFile& file : app::WriteJournal()) EXPECT_FALSE(file.opened) << file.path;
    EXPECT_TRUE(Entries(blocked).empty());

    // Drops the two failed opens, so that entry 0 below belongs to the single mesh.
    app::ClearWriteJournal();
    // Eight bytes do not hold even one point of three floats, so the file opens but its writing
    // breaks off. The journal tells the two failures apart: opened is false for the blocked
    // folder, while here opened is true and complete is false.
    app::faults::FillDiskAfter(8);  // the count and a little more
    choosers::QueueAnswer(temp.File("Cube.ept").string());
    RunWith(Add(nullptr, EPT_OBJECT_MESH, "Cube", CubePoints));
    ASSERT_EQ(app::WriteJournal().size(), 1u);
    EXPECT_TRUE(app::WriteJournal()[0].opened);
    EXPECT_FALSE(app::WriteJournal()[0].complete);
    EXPECT_TRUE(app::messages::Log().empty());
}

}  // namespace
