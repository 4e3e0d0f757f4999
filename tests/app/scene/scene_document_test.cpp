// The scene's documents and objects as the module sees them through the table.
#include <gtest/gtest.h>

#include "app/scene/scene.h"
#include "app/services/table.h"
#include "host/path.h"
#include "host/text.h"
#include "tests/support/host_fixture.h"

namespace {

namespace scene = app::scene;

// Sets up documents and objects through the scene's own functions and reads them back through the
// host table, the way the module does. The tests cover document paths and frame rates, walking the
// object tree, access to points, freeing, and loading an OBJ file from disk. Much of it pins what
// the table answers when there is nothing to give: null, 0, or an output left as it was. Changes
// are followed both ways, so a point written through the table must show up in the scene.
class SceneDocumentTest : public HostTest {
protected:
    const EptHostInterface& table = *app::HostInterface();
};

// The text starts as "unchanged", so the result shows whether the table wrote a name at all: for a
// null object that word comes back. The buffer holds 64 bytes, ample for the short names used
// here.
std::string NameOf(const EptHostInterface& table, EptObject* object) {
    host::Text name("unchanged");
    table.GetObjectName(object, name.Handle());
    char buffer[64];
    table.TextToUtf8(name.Handle(), buffer, sizeof buffer);
    return buffer;
}

TEST_F(SceneDocumentTest, DocumentValues) {
    EptDocument* saved = scene::CreateDocument("/scenes/walk.obj");
    EptDocument* fresh = scene::CreateDocument();

    host::Path path;
    EXPECT_EQ(table.GetDocumentPath(saved, path.Handle()), 1);
    EXPECT_EQ(path, ept_test::ModulePath("/scenes/walk.obj"));
    // The same path object still holds the saved document's path, so the call must succeed and
    // clear it; leaving it alone would pass off the old path as this document's.
    EXPECT_EQ(table.GetDocumentPath(fresh, path.Handle()), 1);
    EXPECT_TRUE(path.IsEmpty()) << "a document never saved has no path";
    EXPECT_EQ(table.GetDocumentPath(nullptr, path.Handle()), 0);

    // 30 is the rate of a document for which none has been set.
    EXPECT_EQ(table.GetDocumentFrameRate(fresh), 30);
    EXPECT_TRUE(scene::SetFrameRate(fresh, 24));
    EXPECT_EQ(table.GetDocumentFrameRate(fresh), 24);
    // A rate of 0 would put every key the module makes at time 0.
    EXPECT_FALSE(scene::SetFrameRate(fresh, 0));
    EXPECT_FALSE(scene::SetFrameRate(fresh, -25));
    // Both refused rates leave the last valid one, 24, in place.
    EXPECT_EQ(table.GetDocumentFrameRate(fresh), 24);
    EXPECT_EQ(table.GetDocumentFrameRate(nullptr), 0);
}

TEST_F(SceneDocumentTest, ObjectTreeInOrder) {
    EptDocument* document = scene::CreateDocument();
    EXPECT_EQ(table.GetFirstObject(document), nullptr);
    EXPECT_EQ(table.GetActiveObject(document), nullptr);

    EptObject* body = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Body", {{1, 2, 3}});
    EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Hands");
    EptObject* left = scene::AddObject(document, group, EPT_OBJECT_MESH, "Left");
    // The type is a bare number instead of a named constant, and the table has to hand it back
    // unchanged.
    EptObject* right = scene::AddObject(document, group, 5300, "Right");

    EXPECT_EQ(table.GetFirstObject(document), body);
    EXPECT_EQ(table.GetNextSibling(body), group);
    // Siblings stay on one level: group is the last object at the top, so the walk ends here
    // although group has children, which are reached through GetFirstChild.
    EXPECT_EQ(table.GetNextSibling(group), nullptr);
    EXPECT_EQ(table.GetFirstChild(group), left);
    EXPECT_EQ(table.GetNextSibling(left), right);
    EXPECT_EQ(table.GetNextSibling(right), nullptr);
    EXPECT_EQ(table.GetFirstChild(body), nullptr);

    EXPECT_EQ(table.GetObjectType(group), EPT_OBJECT_GROUP);
    EXPECT_EQ(table.GetObjectType(right), 5300);
    EXPECT_NE(table.IsObjectOfType(left, EPT_OBJECT_MESH), 0);
    EXPECT_EQ(table.IsObjectOfType(group, EPT_OBJECT_MESH), 0);
    EXPECT_EQ(NameOf(table, left), "Left");

    scene::SetActiveObject(document, left);
    EXPECT_EQ(table.GetActiveObject(document), left);
}

TEST_F(SceneDocumentTest, NullObjectsAnswerNothing) {
    EXPECT_EQ(table.GetActiveObject(nullptr), nullptr);
    EXPECT_EQ(table.GetFirstObject(nullptr), nullptr);
    EXPECT_EQ(table.GetObjectType(nullptr), 0);
    // The type of a null object is reported as 0, so merely comparing types would call this a
    // match; null has to be ruled out first.
    EXPECT_EQ(table.IsObjectOfType(nullptr, 0), 0);
    EXPECT_EQ(NameOf(table, nullptr), "unchanged");
    EXPECT_EQ(table.GetFirstChild(nullptr), nullptr);
    EXPECT_EQ(table.GetNextSibling(nullptr), nullptr);
    EXPECT_EQ(table.GetPointCount(nullptr, EPT_POINT_DATA), 0);
    EXPECT_EQ(table.GetPointArray(nullptr, EPT_POINT_DATA, 0), nullptr);
}

TEST_F(SceneDocumentTest, PointArrayIsTheObjectsOwnAndWritable) {
    EptDocument* document = scene::CreateDocument();
    EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Mesh", {{0, 0, 0}, {1, 2, 3}});
    EptObject* empty = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Empty");

    EXPECT_EQ(table.GetPointCount(mesh, EPT_POINT_DATA), 2);
    // The mesh has two points, but they are given only for EPT_POINT_DATA; another kind of data
    // gets a count of 0 and a null array.
    EXPECT_EQ(table.GetPointCount(mesh, 5601), 0);
    EXPECT_EQ(table.GetPointArray(mesh, 5601, 0), nullptr);
    EptPoint* points = table.GetPointArray(mesh, EPT_POINT_DATA, 0);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[1].z, 3.0f);
    // The pointer leads to the object's own points, not to a copy, so this write shows up in the
    // scene without a further call.
    points[0] = {7, 8, 9};
    EXPECT_EQ(scene::Points(mesh)[0].y, 8.0f);

    EXPECT_EQ(table.GetPointCount(empty, EPT_POINT_DATA), 0);
    // A mesh without points gives null rather than a pointer to an empty array, so the result
    // needs a check before use.
    EXPECT_EQ(table.GetPointArray(empty, EPT_POINT_DATA, 0), nullptr);
}

TEST_F(SceneDocumentTest, FreeingForgetsTheDocumentOnce) {
    EptDocument* first = scene::CreateDocument();
    EptDocument* second = scene::CreateDocument();
    table.FreeDocument(first);
    // Freeing the same document again, or null, must do nothing; in particular it must not take
    // second out of the list.
    table.FreeDocument(first);
    table.FreeDocument(nullptr);
    EXPECT_EQ(scene::Documents(), std::vector<EptDocument*>{second});
    app::scene::ResetScene();
    EXPECT_TRUE(scene::Documents().empty());
}

TEST_F(SceneDocumentTest, LoadDocumentReadsObjFilesWithTheLoadFlag) {
    std::string file = temp.WriteBytes("tri.obj", "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    host::Path path = ept_test::ModulePath(file);

    // Without the load flag nothing is loaded, and the list checked below shows that this attempt
    // left no document behind.
    EXPECT_EQ(table.LoadDocument(path.Handle(), 0), nullptr);
    EptDocument* document = table.LoadDocument(path.Handle(), EPT_LOAD_DOCUMENT);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(scene::Documents(), std::vector<EptDocument*>{document});
    // The document was asked for by its module path, yet the scene keeps the file name as the host
    // spells it.
    EXPECT_EQ(scene::DocumentPath(document), file);
    EXPECT_EQ(table.GetPointCount(table.GetFirstObject(document), EPT_POINT_DATA), 3);
    table.FreeDocument(document);
    EXPECT_TRUE(scene::Documents().empty());
}

}  // namespace
