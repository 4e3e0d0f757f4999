// Animation nodes: made through the registered node types, owned by the host once inserted, and
// destroyed through the types' destroy entries.
#include <gtest/gtest.h>

#include <string>

#include "app/scene/scene.h"
#include "app/services/module_contract.h"
#include "app/services/table.h"
#include "app/services/values.h"
#include "host/path.h"
#include "host/text.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;

// Checks who owns a node by counting: the fake node types keep in Fakes() what was made,
// initialized and destroyed, and the tests hold those counts against the host's count of loose
// nodes. A node is loose once allocated, leaves that count when an insert takes it, and is
// destroyed with its parent from then on. SetUp has to register the types before a test allocates.
// TearDown resets the scene and then requires zero live objects, so a test may end with nodes
// still loose or inserted.
class SceneNodesTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Fakes() is shared by the tests, so a count, message or refusal flag left by an earlier
        // one would spoil the exact comparisons below.
        ResetFakes();
        ASSERT_TRUE(RegisterFakeTrackTypes(app::PointCacheId, "Cache"));
        document = scene::CreateDocument();
        mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Mesh");
    }
    void TearDown() override {
        // Has to come before the count is read: this is what destroys the nodes a test left
        // behind.
        app::scene::ResetScene();
        EXPECT_EQ(Fakes().liveNodeObjects, 0) << "every data object destroyed";
        HostTest::TearDown();
    }

    const EptHostInterface& table = *app::HostInterface();
    EptDocument* document = nullptr;
    EptObject* mesh = nullptr;
};

TEST_F(SceneNodesTest, AllocationFindsTheTypeOfThatKindAndId) {
    EptNode* key = table.AllocateKey(app::PointCacheId);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Fakes().initialized, 1);
    EXPECT_NE(scene::ModuleObject(key), nullptr);
    EXPECT_NE(table.GetNodeParameters(key), nullptr);
    // The track made inside this call is neither inserted nor freed, so it is the second loose
    // node counted below, after the key.
    EXPECT_EQ(table.GetNodeParameters(table.AllocateTrack(app::PointCacheId)), nullptr)
        << "tracks have no parameters";
    EXPECT_EQ(table.AllocateKey(app::PointCacheId + 1), nullptr);
    EXPECT_EQ(scene::LooseNodeCount(), 2u);

    // The id that just gave a key and a track finds nothing once the registry is empty.
    app::ResetRegistry();
    EXPECT_EQ(table.AllocateSequence(app::PointCacheId), nullptr);
}

// A type can refuse at two points. Refusing the allocation leaves no object, so nothing is
// destroyed; refusing to initialize leaves an object the host must destroy. The single entry in
// destroyFlags covers both: the first refusal added none, the second exactly one.
TEST_F(SceneNodesTest, RefusedAllocationsLeaveNothing) {
    Fakes().refuseAllocation = true;
    EXPECT_EQ(table.AllocateSequence(app::PointCacheId), nullptr);
    Fakes().refuseAllocation = false;
    Fakes().refuseInitialize = true;
    EXPECT_EQ(table.AllocateSequence(app::PointCacheId), nullptr);
    EXPECT_EQ(Fakes().destroyFlags, std::vector<int32_t>{EPT_NODE_DESTROY_FREE})
        << "the refused object freed";
    EXPECT_EQ(Fakes().liveNodeObjects, 0);
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
}

TEST_F(SceneNodesTest, InsertedNodesBelongToTheirParents) {
    EptNode* track = table.AllocateTrack(app::PointCacheId);
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    EptNode* first = table.AllocateKey(app::PointCacheId);
    EptNode* second = table.AllocateKey(app::PointCacheId);
    EXPECT_EQ(table.GetKeySequence(first), nullptr);

    // The tree is built from the bottom up, so a parent may itself be loose when it takes a child.
    // Four inserts take the four nodes out of the loose count.
    EXPECT_EQ(table.InsertKey(sequence, first), 1);
    EXPECT_EQ(table.InsertKey(sequence, second), 1);
    EXPECT_EQ(table.InsertSequence(track, sequence, EPT_INSERT_SEQUENCE), 1);
    EXPECT_EQ(table.InsertTrack(mesh, track), 1);
    EXPECT_EQ(scene::LooseNodeCount(), 0u);

    EXPECT_EQ(scene::Tracks(mesh), std::vector<EptNode*>{track});
    EXPECT_EQ(scene::Children(track), std::vector<EptNode*>{sequence});
    EXPECT_EQ(scene::Children(sequence), (std::vector<EptNode*>{first, second}));
    EXPECT_EQ(table.GetKeySequence(second), sequence);
    // The sequence does have a parent by now, the track, but the question is answered for keys
    // alone.
    EXPECT_EQ(table.GetKeySequence(sequence), nullptr);

    EXPECT_EQ(table.InsertKey(sequence, first), 0) << "inserted once";
    table.FreeNode(first);
    EXPECT_EQ(scene::Children(sequence).size(), 2u) << "FreeNode leaves inserted nodes alone";

    // The mesh goes with the document, and the track, sequence and two keys go with the mesh,
    // which gives the four destroy entries. The fixture's document and mesh pointers must not be
    // used after this.
    table.FreeDocument(document);
    EXPECT_EQ(Fakes().liveNodeObjects, 0) << "the document's nodes go with it";
    EXPECT_EQ(Fakes().destroyFlags, std::vector<int32_t>(4, EPT_NODE_DESTROY_FREE));
}

TEST_F(SceneNodesTest, InsertRefusesNodesOfTheWrongKind) {
    EptNode* track = table.AllocateTrack(app::PointCacheId);
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    EptNode* key = table.AllocateKey(app::PointCacheId);
    EXPECT_EQ(table.InsertKey(track, key), 0);
    EXPECT_EQ(table.InsertKey(sequence, sequence), 0);
    EXPECT_EQ(table.InsertKey(sequence, nullptr), 0);
    EXPECT_EQ(table.InsertSequence(sequence, key, 1), 0);
    EXPECT_EQ(table.InsertSequence(track, track, 1), 0);
    EXPECT_EQ(table.InsertTrack(mesh, sequence), 0);
    EXPECT_EQ(table.InsertTrack(nullptr, track), 0);
    // A refused insert takes nothing over: all three nodes are still loose and still to be freed.
    EXPECT_EQ(scene::LooseNodeCount(), 3u);
}

TEST_F(SceneNodesTest, FreeNodeDestroysANeverInsertedNodeWithItsChildren) {
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    table.InsertKey(sequence, table.AllocateKey(app::PointCacheId));
    table.InsertKey(sequence, table.AllocateKey(app::PointCacheId));
    table.FreeNode(sequence);
    table.FreeNode(nullptr);
    EXPECT_EQ(Fakes().liveNodeObjects, 0);
    // One entry for the sequence and one for each of its two keys; freeing null added none.
    EXPECT_EQ(Fakes().destroyFlags, std::vector<int32_t>(3, EPT_NODE_DESTROY_FREE));
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
}

TEST_F(SceneNodesTest, NodesOutliveTheRegistrationOfTheirType) {
    table.InsertTrack(mesh, table.AllocateTrack(app::PointCacheId));
    table.AllocateKey(app::PointCacheId);
    // Emptied while an inserted track and a loose key are alive, so the reset after it must reach
    // their destroy entries without finding the type in the registry.
    app::ResetRegistry();
    app::scene::ResetScene();
    EXPECT_EQ(Fakes().liveNodeObjects, 0);
}

TEST_F(SceneNodesTest, FreeAllNodesKeepsTheDocuments) {
    // Placed under the mesh, so freeing the nodes has to go down the object tree and not stop at
    // the top objects.
    EptObject* child = scene::AddObject(document, mesh, EPT_OBJECT_MESH, "Child");
    table.InsertTrack(child, table.AllocateTrack(app::PointCacheId));
    table.InsertTrack(mesh, table.AllocateTrack(app::PointCacheId));
    table.AllocateKey(app::PointCacheId);
    scene::FreeAllNodes();
    EXPECT_EQ(Fakes().liveNodeObjects, 0);
    EXPECT_TRUE(scene::Tracks(child).empty());
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
    // The child still exists but is not listed, since Objects gives only those directly under the
    // document.
    EXPECT_EQ(scene::Objects(document), std::vector<EptObject*>{mesh});
}

TEST_F(SceneNodesTest, TimesGoOnlyToTheirKindOfNode) {
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    EptNode* key = table.AllocateKey(app::PointCacheId);
    // A time is a numerator and a denominator kept as given: 3 over 30 reads back as 3 and 30, not
    // reduced to 1 over 10.
    EXPECT_EQ(table.SetKeyTime(key, {3, 30}), 1);
    EXPECT_EQ(table.SetKeyTime(sequence, {3, 30}), 0);
    EXPECT_EQ(table.SetSequenceStart(sequence, {0, 1}), 1);
    EXPECT_EQ(table.SetSequenceEnd(sequence, {2, 25}), 1);
    EXPECT_EQ(table.SetSequenceEnd(key, {2, 25}), 0);
    EXPECT_EQ(table.SetSequenceStart(nullptr, {0, 1}), 0);

    EXPECT_EQ(scene::KeyTime(key).numerator, 3.0f);
    EXPECT_EQ(scene::KeyTime(key).denominator, 30.0f);
    EXPECT_EQ(scene::SequenceEnd(sequence).numerator, 2.0f);
    EXPECT_EQ(scene::SequenceEnd(sequence).denominator, 25.0f);
    EXPECT_EQ(scene::SequenceStart(key).numerator, 0.0f) << "untouched";
}

TEST_F(SceneNodesTest, TextParametersAreCopiesInTheContainer) {
    EptNode* key = table.AllocateKey(app::PointCacheId);
    EptParameters* parameters = table.GetNodeParameters(key);
    {
        // This text is gone at the end of the block, so the read after it succeeds only if the
        // container holds its own copy.
        host::Text value("walk_0001.ept");
        EXPECT_EQ(table.SetTextParameter(parameters, 1000, value.Handle()), 1);
    }
    EXPECT_EQ(scene::Parameter(key, 1000), "walk_0001.ept");

    host::Text out("old");
    EXPECT_EQ(table.GetTextParameter(parameters, 1000, out.Handle()), 1);
    EXPECT_EQ(out, host::Text("walk_0001.ept"));
    // An absent id still answers 1 and clears the old value from the output; the answer 0 is for a
    // missing container.
    EXPECT_EQ(table.GetTextParameter(parameters, 1001, out.Handle()), 1);
    EXPECT_TRUE(out.IsEmpty()) << "absent reads as empty";

    EXPECT_EQ(table.GetTextParameter(nullptr, 1000, out.Handle()), 0);
    EXPECT_EQ(table.SetTextParameter(nullptr, 1000, out.Handle()), 0);

    // As a path, the value is what its text made a path gives, bytes that are not UTF-8 included.
    for (const std::string& stored :
         {std::string("walk_0001.ept"), std::string("caf\xE9/\xFF.ept"), std::string()}) {
        SCOPED_TRACE(stored);
        scene::SetParameter(key, 1000, stored);
        // Starts with other text, so the pass that stores an empty string shows that the path is
        // overwritten and not just left empty.
        host::Path asPath(host::Text("old"));
        EXPECT_EQ(table.GetPathParameter(parameters, 1000, asPath.Handle()), 1);
        EXPECT_EQ(app::PathString(asPath.Handle()), stored);
        EXPECT_EQ(table.GetTextParameter(parameters, 1000, out.Handle()), 1);
        EXPECT_TRUE(asPath == host::Path(out));
    }
    host::Path untouched(host::Text("old"));
    EXPECT_EQ(table.GetPathParameter(nullptr, 1000, untouched.Handle()), 0);
}

TEST_F(SceneNodesTest, MessagesCarryTheParameterTheyAreAbout) {
    EptNode* key = table.AllocateKey(app::PointCacheId);
    EXPECT_EQ(scene::PressParameter(key, 1001), 1);
    EXPECT_EQ(scene::CheckNode(key), 1);
    ASSERT_EQ(Fakes().messages.size(), 2u);
    EXPECT_EQ(Fakes().messages[0].node, key);
    EXPECT_EQ(Fakes().messages[0].code, EPT_NODE_MESSAGE_PARAMETER_COMMAND);
    EXPECT_EQ(Fakes().messages[0].parameterId, 1001);
    EXPECT_EQ(Fakes().messages[1].code, EPT_NODE_MESSAGE_CHECK);
    // A check is about no single parameter, so the id read during it is 0.
    EXPECT_EQ(Fakes().messages[1].parameterId, 0);

    // Holds the same number as the id pressed above, so reading it as message data could give
    // 1001. The answer has to be 0 because this pointer is not what the host is sending.
    int notAMessage = 1001;
    EXPECT_EQ(table.GetMessageParameterId(&notAMessage), 0) << "only the data the host is sending";
}

}  // namespace
