// OBJ files as documents: objects, points in file order, faces, and files that are no documents.
#include <gtest/gtest.h>

#include "hostapp/obj_document.h"
#include "hostapp/scene.h"
#include "tests/support/host_fixture.h"

namespace {

namespace scene = hostapp::scene;

// One object as the loader should return it; the order of its points matters, since they are
// compared index by index.
struct Expected {
    std::string name;
    std::vector<EptPoint> points;
};

// Checks the whole document: the number of objects, then the name, type and points of each one, in
// file order. Its ASSERT lines end only this helper, so the calling test goes on after a mismatch.
void ExpectObjects(EptDocument* document, const std::vector<Expected>& expected) {
    std::vector<EptObject*> objects = scene::Objects(document);
    // The counts must agree before the loop, because expected is indexed with positions taken from
    // objects. The same holds for the points below.
    ASSERT_EQ(objects.size(), expected.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Adds the object's name to each failure inside the loop, which would otherwise show only
        // bare values.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(objects[i]->name, expected[i].name);
        EXPECT_EQ(objects[i]->type, EPT_OBJECT_MESH);
        const std::vector<EptPoint>& points = scene::Points(objects[i]);
        ASSERT_EQ(points.size(), expected[i].points.size());
        for (std::size_t p = 0; p < points.size(); ++p) {
            // Exact comparison works without a tolerance because the coordinates used here, such
            // as 1.5, -2 and 0.25, have exact binary float values.
            EXPECT_EQ(points[p].x, expected[i].points[p].x) << "point " << p;
            EXPECT_EQ(points[p].y, expected[i].points[p].y) << "point " << p;
            EXPECT_EQ(points[p].z, expected[i].points[p].z) << "point " << p;
        }
    }
}

class ObjDocumentTest : public HostTest {
protected:
    // Writes the contents into the test's temporary folder and loads them from there. A second
    // call with the same name overwrites the first file.
    EptDocument* Load(std::string_view name, std::string_view contents) {
        return hostapp::LoadObjDocument(temp.WriteBytes(name, contents).string());
    }
};

TEST_F(ObjDocumentTest, OneObject) {
    std::string file =
        temp.WriteBytes("tri.obj", "# a triangle\no Tri\nv 0 0 0\nv 1.5 0 0\nv 0 -2 0.25\nf 1 2 3\n")
            .string();
    EptDocument* document = hostapp::LoadObjDocument(file);
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"Tri", {{0, 0, 0}, {1.5f, 0, 0}, {0, -2, 0.25f}}}});
    EXPECT_EQ(scene::DocumentPath(document), file);
    EXPECT_EQ(scene::ActiveObject(document), scene::Objects(document)[0]);
    ASSERT_EQ(scene::Faces(scene::Objects(document)[0]).size(), 1u);
    // OBJ counts points from 1 and corners count from 0, so "f 1 2 3" becomes 0, 1, 2.
    EXPECT_EQ(scene::Faces(scene::Objects(document)[0])[0].corners, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ObjDocumentTest, EachObjectKeepsItsPointsInFileOrderAndItsOwnFaces) {
    EptDocument* document = Load("two.obj",
                                 "mtllib two.mtl\n"
                                 "o First\nv 3 3 3\nv 1 1 1\nv 2 2 2\nvn 0 0 1\ns off\nf 3//1 1//1 2//1\n"
                                 "g part\no Second\nv 9 9 9\nv 8 8 8\nv 7 7 7\nvt 0 1\nf -1/1 -3/1 -2/1\n"
                                 "usemtl shiny\nf 5 6 4\n");
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"First", {{3, 3, 3}, {1, 1, 1}, {2, 2, 2}}},
                             {"Second", {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}}});
    const std::vector<scene::Face>& second = scene::Faces(scene::Objects(document)[1]);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_TRUE(second[0].local);
    // Six points have been read here and Second owns numbers 4 to 6. Index -1 is point 6, local 2;
    // -3 is point 4, local 0; -2 is point 5, local 1.
    EXPECT_EQ(second[0].corners, (std::vector<int32_t>{2, 0, 1})) << "relative indices, made local";
    // Absolute indices count through the whole file, so First's three points are taken off: 5, 6,
    // 4 become local 1, 2, 0.
    EXPECT_EQ(second[1].corners, (std::vector<int32_t>{1, 2, 0}));
}

TEST_F(ObjDocumentTest, PointsBeforeAnyObjectFormOneNamedAfterTheFile) {
    EptDocument* document = Load("walk_0007.obj", "v 1 2 3\nv 4 5 6\no Tail\nv 7 8 9\nf 1 2 3\n");
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"walk_0007", {{1, 2, 3}, {4, 5, 6}}}, {"Tail", {{7, 8, 9}}}});
    const std::vector<scene::Face>& faces = scene::Faces(scene::Objects(document)[1]);
    ASSERT_EQ(faces.size(), 1u);
    // The face stands under Tail, which owns only point 3. Points 1 and 2 belong to walk_0007, so
    // no local numbering could reach them.
    EXPECT_FALSE(faces[0].local) << "a face that reaches into another object stays document-wide";
    EXPECT_EQ(faces[0].corners, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ObjDocumentTest, CrlfLineEnds) {
    // Also covers a name with blanks around it, an empty line between objects, and a face that
    // mixes absolute and relative indices and names point 2 twice.
    EptDocument* document = Load("crlf.obj", "o  Left \r\nv 1 0 0\r\n\r\no Right\r\nv 0 1 0\r\nf 1 2 -1\r\n");
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"Left", {{1, 0, 0}}}, {"Right", {{0, 1, 0}}}});
}

TEST_F(ObjDocumentTest, AFileWithoutGeometryIsAnEmptyDocument) {
    // Comments and blank lines alone are valid: the result is a document without objects, not the
    // null that a rejected file gives.
    EptDocument* document = Load("empty.obj", "# nothing here\n\n   \n");
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(scene::Objects(document).empty());
    EXPECT_EQ(scene::ActiveObject(document), nullptr);
}

TEST_F(ObjDocumentTest, FilesThatAreNotObjLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::string contents;
    };
    // The two cases holding zero bytes pass their length, 16 and 10, because a std::string made
    // from a bare literal would end at the first zero. In the last case only one point exists, so
    // -1 is valid and -2 reaches before it.
    const Case cases[] = {
        {"prose", "This is a letter.\nv 1 2 3\n"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"a zero byte in an OBJ", std::string("v 1 2 3\n\0\n", 10)},
        {"a keyword glued to its number", "v1 2 3\n"},
        {"a face before its points", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"},
        {"a face past the last point", "v 0 0 0\nv 1 0 0\nf 1 2 3\n"},
        {"a face with index 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"},
        {"a relative index before the first point", "v 0 0 0\nf -1 -2 -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load("bad.obj", c.contents), nullptr);
        // Checked after each case, so that a document left by a failed load is reported under the
        // case that caused it.
        EXPECT_TRUE(scene::Documents().empty());
    }
}

TEST_F(ObjDocumentTest, UnreadableFilesGiveNoDocument) {
    EXPECT_EQ(hostapp::LoadObjDocument(temp.File("missing.obj").string()), nullptr);
    // A folder with an .obj name: the path exists, but there are no file contents to read.
    EXPECT_EQ(hostapp::LoadObjDocument(temp.MakeFolder("folder.obj").string()), nullptr);
    EXPECT_EQ(hostapp::LoadObjDocument(""), nullptr);
    EXPECT_TRUE(scene::Documents().empty());
}

}  // namespace
