// The mesh a view page shows of a document: every object's points one after another, with the
// faces of all of them, those that join objects too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/scene/scene.h"
#include "app/view/view_mesh.h"
#include "tests/support/host_fixture.h"

namespace {

namespace scene = app::scene;
using Corners = std::vector<int32_t>;

class ViewMeshTest : public HostTest {};

TEST_F(ViewMeshTest, JoinsTheObjectsInDocumentOrderWithTheirFaces) {
    EptDocument* document = scene::CreateDocument();
    EptObject* first =
        scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "first", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    scene::Faces(first) = {{{0, 1, 2}, true, {}},
                           {{0, 1, 3}, true, {}}};  // the second names a point first lacks
    EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "group");
    EptObject* child = scene::AddObject(document, group, EPT_OBJECT_MESH, "child",
                                        {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});
    // A quad of its own, a face from first's last point into child's by document-wide corners, and
    // one past the eight points of the document.
    scene::Faces(child) = {{{0, 1, 2, 3}, true, {}}, {{2, 3, 4}, false, {}}, {{5, 6, 8}, false, {}}};
    EptObject* last = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "last", {{9, 9, 9}});

    const app::ViewMesh mesh = app::CollectViewMesh(document);
    EXPECT_EQ(mesh.objects, (std::vector<EptObject*>{first, child, last}));
    EXPECT_EQ(mesh.faces, (std::vector<Corners>{{0, 1, 2}, {3, 4, 5, 6}, {2, 3, 4}}));

    scene::Points(child)[0] = {5, 5, 5};  // as an evaluation writes them
    const std::vector<EptPoint> points = app::ViewPoints(mesh);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[3].x, 5);
    EXPECT_EQ(points[7].z, 9);
}

TEST_F(ViewMeshTest, ADocumentWithoutPointsGivesAnEmptyMesh) {
    EptDocument* document = scene::CreateDocument();
    scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "group");
    const app::ViewMesh mesh = app::CollectViewMesh(document);
    EXPECT_TRUE(mesh.objects.empty());
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_TRUE(app::ViewPoints(mesh).empty());
}

}  // namespace
