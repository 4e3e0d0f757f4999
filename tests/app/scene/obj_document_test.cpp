// OBJ files as documents: objects, points in file order, faces, and files that are no documents.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/files/faults.h"
#include "app/formats/obj_reader.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "app/services/scene_entries.h"
#include "host/document.h"
#include "tests/support/host_fixture.h"

namespace {

namespace scene = app::scene;

// Writes small OBJ texts into a temporary folder, loads them as scene documents, and checks the
// objects, points, faces and texture coordinates that result. ExpectObjects compares a whole
// document with a list of these names and points, and the tests look at face indices separately.
// Files that must not load are checked for a null document, the exact reason, and an empty list of
// scene documents. The last test goes through the module's own load call and listens to the
// outcome through an observer.
struct Expected {
    std::string name;
    std::vector<EptPoint> points;
};

// Counts are asserted before anything is indexed, so a mismatch ends the helper instead of reading
// past the shorter list. A fatal failure returns from this helper only; the calling test carries
// on. Coordinates are compared exactly, so expected values that are not whole or binary fractions
// need the float suffix.
void ExpectObjects(EptDocument* document, const std::vector<Expected>& expected) {
    std::vector<EptObject*> objects = scene::Objects(document);
    ASSERT_EQ(objects.size(), expected.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(objects[i]->name, expected[i].name);
        EXPECT_EQ(objects[i]->type, EPT_OBJECT_MESH);
        const std::vector<EptPoint>& points = scene::Points(objects[i]);
        ASSERT_EQ(points.size(), expected[i].points.size());
        for (std::size_t p = 0; p < points.size(); ++p) {
            EXPECT_EQ(points[p].x, expected[i].points[p].x) << "point " << p;
            EXPECT_EQ(points[p].y, expected[i].points[p].y) << "point " << p;
            EXPECT_EQ(points[p].z, expected[i].points[p].z) << "point " << p;
        }
    }
}

class ObjDocumentTest : public HostTest {
protected:
    // Contents are written byte for byte, so line ends and marks reach the loader as given. The
    // name matters too: points that come before any object statement form an object named after
    // the file.
    EptDocument* Load(std::string_view name, std::string_view contents) {
        return app::LoadObjDocument(temp.WriteBytes(name, contents).string());
    }
};

TEST_F(ObjDocumentTest, OneObject) {
    std::string file =
        temp.WriteBytes("tri.obj", "# a triangle\no Tri\nv 0 0 0\nv 1.5 0 0\nv 0 -2 0.25\nf 1 2 3\n")
            .string();
    EptDocument* document = app::LoadObjDocument(file);
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"Tri", {{0, 0, 0}, {1.5f, 0, 0}, {0, -2, 0.25f}}}});
    EXPECT_EQ(scene::DocumentPath(document), file);
    // Loading also picks an active object, here the only one in the file.
    EXPECT_EQ(scene::ActiveObject(document), scene::Objects(document)[0]);
    ASSERT_EQ(scene::Faces(scene::Objects(document)[0]).size(), 1u);
    // OBJ counts points from 1 and the scene from 0, so "f 1 2 3" is stored as 0, 1, 2.
    EXPECT_EQ(scene::Faces(scene::Objects(document)[0])[0].corners, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ObjDocumentTest, EachObjectKeepsItsPointsInFileOrderAndItsOwnFaces) {
    EptDocument* document = Load("two.obj",
                                 "mtllib two.mtl\n"
                                 "o First\nv 3 3 3\nv 1 1 1\nv 2 2 2\nvn 0 0 1\ns off\nf 3//1 1//1 2//1\n"
                                 "g part\no Second\nv 9 9 9\nv 8 8 8\nv 7 7 7\nvt 0 1\nf -1/1 -3/1 -2/1\n"
                                 "usemtl shiny\nf 5 6 4\n");
    ASSERT_NE(document, nullptr);
    // Only the o statements start objects here: "g part" stands between the two and adds none, and
    // the material, smoothing and normal lines add none either.
    ExpectObjects(document, {{"First", {{3, 3, 3}, {1, 1, 1}, {2, 2, 2}}},
                             {"Second", {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}}});
    const std::vector<scene::Face>& second = scene::Faces(scene::Objects(document)[1]);
    ASSERT_EQ(second.size(), 2u);
    // Second holds file points 4 to 6, and six points are defined when its faces are read. -1, -3
    // and -2 therefore mean points 6, 4 and 5, which are 2, 0 and 1 within the object; "f 5 6 4"
    // becomes 1, 2, 0 in the same way.
    EXPECT_TRUE(second[0].local);
    EXPECT_EQ(second[0].corners, (std::vector<int32_t>{2, 0, 1})) << "relative indices, made local";
    EXPECT_EQ(second[1].corners, (std::vector<int32_t>{1, 2, 0}));
}

// What another package's exporter writes for two textured objects: the texture coordinates of the
// file, each object's after its points, and faces naming both by their place in the whole file.
TEST_F(ObjDocumentTest, EachObjectKeepsTheTextureCoordinatesOfItsFacesAndWritesThemBack) {
    EptDocument* document =
        Load("two.obj",
             "o First\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
             "f 1/1/1 2/2/1 3/3/1\n"
             "o Second\nv 5 0 0\nv 6 0 0\nv 5 1 0\nv 6 1 0\nvt 0.5 0.5\nvt 0.75 0.5 0.25\n"
             "vt 0.5 0.75\nf 4/4 5/5 6/6\nf 5 7 6\n");
    ASSERT_NE(document, nullptr);
    const std::vector<EptObject*> objects = scene::Objects(document);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(scene::TextureCoordinates(objects[0]).size(), 3u);
    // Texture corners are stored next to the point corners, counted from 0 within the object's own
    // texture coordinates.
    EXPECT_EQ(scene::Faces(objects[0])[0].textureCorners, (std::vector<int32_t>{0, 1, 2}));
    const std::vector<app::TextureCoordinate>& second = scene::TextureCoordinates(objects[1]);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1].u, 0.75f);
    // The optional third component of a vt line is kept, so it can be written back below.
    EXPECT_EQ(second[1].w, 0.25f);
    // The file numbers these coordinates 4 to 6, after First's three, and they become 0 to 2
    // within Second.
    EXPECT_EQ(scene::Faces(objects[1])[0].textureCorners, (std::vector<int32_t>{0, 1, 2}));
    // "f 5 7 6" names no texture coordinates, so its list stays empty rather than being filled
    // with zeros that would look like real indices.
    EXPECT_TRUE(scene::Faces(objects[1])[1].textureCorners.empty());

    // The module's view of the mesh is what it was: points and the faces' point corners.
    EXPECT_EQ(scene::Faces(objects[1])[0].corners, (std::vector<int32_t>{0, 1, 2}));
    // Second's first point is file point 4, so 5, 7 and 6 become 1, 3 and 2.
    EXPECT_EQ(scene::Faces(objects[1])[1].corners, (std::vector<int32_t>{1, 3, 2}));

    std::string error;
    const std::string written = temp.File("second.obj").string();
    ASSERT_TRUE(app::WriteObjFile(objects[1], written, error)) << error;
    // The object is written as a file of its own, so its numbering starts again at 1: the face
    // read as "f 5 7 6" comes out as "f 2 4 3", and the one without texture coordinates is written
    // without slashes.
    EXPECT_EQ(ept_test::ReadFileBytes(written),
              "o Second\nv 5 0 0\nv 6 0 0\nv 5 1 0\nv 6 1 0\nvt 0.5 0.5\nvt 0.75 0.5 0.25\nvt 0.5 0.75\n"
              "f 1/1 2/2 3/3\nf 2 4 3\n");
}

TEST_F(ObjDocumentTest, PointsBeforeAnyObjectFormOneNamedAfterTheFile) {
    EptDocument* document = Load("walk_0007.obj", "v 1 2 3\nv 4 5 6\no Tail\nv 7 8 9\nf 1 2 3\n");
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"walk_0007", {{1, 2, 3}, {4, 5, 6}}}, {"Tail", {{7, 8, 9}}}});
    // The face comes after "o Tail" and is kept with Tail, although points 1 and 2 belong to
    // walk_0007.
    const std::vector<scene::Face>& faces = scene::Faces(scene::Objects(document)[1]);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_FALSE(faces[0].local) << "a face that reaches into another object stays document-wide";
    // With local false, the corners count through the points of the whole document. Tail has a
    // single point, so reading 0, 1, 2 as its own indices would run past its end; code that uses
    // corners must look at local first.
    EXPECT_EQ(faces[0].corners, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ObjDocumentTest, CrlfLineEnds) {
    // Blanks around the name and the carriage return must not end up in "Left", a line holding
    // only a carriage return counts as blank, and the -1 before the last one still reads as an
    // index.
    EptDocument* document = Load("crlf.obj", "o  Left \r\nv 1 0 0\r\n\r\no Right\r\nv 0 1 0\r\nf 1 2 -1\r\n");
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"Left", {{1, 0, 0}}}, {"Right", {{0, 1, 0}}}});
}

TEST_F(ObjDocumentTest, AFileWithoutGeometryIsAnEmptyDocument) {
    EptDocument* document = Load("empty.obj", "# nothing here\n\n   \n");
    // An empty file is a successful load: the document exists and has no objects, unlike the null
    // a refused file gives.
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(scene::Objects(document).empty());
    EXPECT_EQ(scene::ActiveObject(document), nullptr);
}

TEST_F(ObjDocumentTest, FilesThatAreNotObjLeaveNothingBehindAndSayWhy) {
    struct Case {
        const char* what;
        // Contents with zero bytes are built with an explicit length, because a plain literal
        // would be cut at its first zero byte and the case would test something else.
        std::string contents;
        std::string reason;
    };
    const Case cases[] = {
        {"prose", "This is a letter.\nv 1 2 3\n", "line 1: \"This\" is not an OBJ statement"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "holds a zero byte, which no OBJ file does"},
        {"a zero byte in an OBJ", std::string("v 1 2 3\n\0\n", 10),
         "holds a zero byte, which no OBJ file does"},
        {"a keyword glued to its number", "v 0 0 0\r\n\r\nv1 2 3\n",
         "line 3: \"v1\" is not an OBJ statement"},
        {"a face before its points", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n",
         "line 1: names point 1, which the file does not define"},
        {"a face past the last point", "v 0 0 0\nv 1 0 0\nf 1 2 3\n",
         "line 3: names point 3, which the file does not define"},
        {"a face with index 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0/1 1 2\n",
         "line 4: names point 0, which the file does not define"},
        {"a relative index before the first point", "v 0 0 0\nf -1 -2 -1\n",
         "line 2: names point -2, which the file does not define"},
        // The library's own reading would wrap this one round to the last point.
        {"an index past the integers", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 99999999999 1 2\n",
         "line 4: names point 99999999999, which the file does not define"},
        {"a point statement past the last point", "v 0 0 0\np 1 2\n",
         "line 2: names point 2, which the file does not define"},
        {"a point statement before any point", "p -1\nv 0 0 0\n",
         "line 1: names point -1, which the file does not define"},
        {"a line past the last point", "v 0 0 0\nv 1 0 0\nl 1/1 2/2 3/3\n",
         "line 3: names point 3, which the file does not define"},
        {"a line reaching back too far", "v 0 0 0\nv 1 0 0\nl -1 -3\n",
         "line 3: names point -3, which the file does not define"},
        // The OBJ library's number parser overflows a 32-bit exponent: such numbers never reach it.
        {"an exponent past the integers", "v 1e2147483648 0 0\n",
         "line 1: the exponent of 1e2147483648 has more than four digits"},
        {"five exponent digits in a normal", "v 0 0 0\nvn 0 0 -2.5E-000012345\n",
         "line 2: the exponent of -2.5E-000012345 has more than four digits"},
        {"five exponent digits in a texture coordinate", "vt .5e+10000 0\n",
         "line 1: the exponent of .5e+10000 has more than four digits"},
        // Read as 0 these would put the point at the origin without a word.
        {"a point of letters", "v 0 0 0\nv x y z\n", "line 2: the coordinate x is not a number"},
        {"a texture coordinate that is no number", "vt 0.5 -\n", "line 1: the coordinate - is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Each pass overwrites the same file, so only the contents differ between cases.
        EXPECT_EQ(app::LoadObjDocument(temp.WriteBytes("bad.obj", c.contents).string(), &error), nullptr);
        EXPECT_EQ(error, c.reason);
        // A file may fail after valid points have been read, so this makes sure no half-built
        // document stays in the scene.
        EXPECT_TRUE(scene::Documents().empty());
    }
}

TEST_F(ObjDocumentTest, ExponentsOfUpToFourDigitsAfterTheirLeadingZerosLoad) {
    EptDocument* document =
        Load("exponents.obj", "v 1e0005 2E-0004 -3e+00000000009\nv 5e-0009 1.5e1 .25e-1\n");
    ASSERT_NE(document, nullptr);
    // Leading zeros do not count towards the four-digit limit: 1e0005 is 1e5, and the long
    // exponent ending in 9 has one digit that counts, giving -3e9.
    ExpectObjects(document, {{"exponents", {{1e5f, 2e-4f, -3e9f}, {5e-9f, 15, 0.025f}}}});
}

TEST_F(ObjDocumentTest, PointAndLineStatementsOverDefinedPointsLoad) {
    // With two points read, "p 1 -1" names points 1 and 2; once the third is there, -2 in the line
    // statement is point 2. The file has no vt lines, so the indices after the slashes are not
    // held against it, and a bare p or l is accepted.
    EptDocument* document = Load("lines.obj", "v 0 0 0\nv 1 0 0\np 1 -1\nv 0 1 0\nl 1/1 3/2 -2\np\nl\n");
    ASSERT_NE(document, nullptr);
    ExpectObjects(document, {{"lines", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
}

TEST_F(ObjDocumentTest, AByteOrderMarkBeforeTheFirstStatementIsNoPartOfIt) {
    struct Case {
        const char* what;
        std::string contents;
        std::vector<Expected> objects;
    };
    const Case cases[] = {
        {"before an object", "\xEF\xBB\xBFo Named\nv 1 2 3\n", {{"Named", {{1, 2, 3}}}}},
        {"before a point",
         "\xEF\xBB\xBFv 1 2 3\r\nv 4 5 6\r\nf 1 2 -1\r\n",
         {{"marked", {{1, 2, 3}, {4, 5, 6}}}}},
        {"before a comment", "\xEF\xBB\xBF# made elsewhere\nv 7 8 9\n", {{"marked", {{7, 8, 9}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check for OBJ contents has to skip the mark just as the loader does, or the two
        // would disagree about the same file.
        EXPECT_TRUE(app::LooksLikeObj(c.contents));
        EptDocument* document = Load("marked.obj", c.contents);
        ASSERT_NE(document, nullptr);
        ExpectObjects(document, c.objects);
        scene::FreeDocument(document);
    }
    // Only at the very start: anywhere else those bytes are no statement.
    EXPECT_EQ(Load("late.obj", "v 1 2 3\n\xEF\xBB\xBFv 4 5 6\n"), nullptr);
}

TEST_F(ObjDocumentTest, UnreadableFilesGiveNoDocumentAndSayWhy) {
    temp.WriteBytes("locked.obj", "v 1 2 3\n");
    // The file exists and holds a valid point, so the reason expected for it can only come from
    // the failed read.
    app::faults::MakeUnreadable(temp.File("locked.obj").string());
    // Each pair is a path and the reason expected for it. An empty path is reported like a missing
    // file, and a folder gets a reason of its own.
    const std::pair<std::string, std::string> cases[] = {
        {temp.File("missing.obj").string(), "no such file"},
        {temp.MakeFolder("folder.obj").string(), "is a folder, not a file"},
        {"", "no such file"},
        {temp.File("locked.obj").string(), "cannot read the file"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_EQ(app::LoadObjDocument(file, &error), nullptr);
        EXPECT_EQ(error, reason);
    }
    EXPECT_TRUE(scene::Documents().empty());
}

TEST_F(ObjDocumentTest, TheLoadObserverHearsWhyADocumentTheModuleAskedForDidNotLoad) {
    const std::string good = temp.WriteBytes("good.obj", "v 1 2 3\n").string();
    const std::string bad = temp.WriteBytes("bad.obj", "v 1 2 3\np 2\n").string();
    const std::string missing = temp.File("missing.obj").string();
    std::vector<std::pair<std::string, std::string>> heard;
    app::ObserveDocumentLoads([&](const std::string& file, EptDocument* loaded, const std::string& whyNot) {
        // The reason is empty exactly when a document was loaded, so an observer can go by either
        // one.
        EXPECT_EQ(loaded != nullptr, whyNot.empty()) << file;
        heard.emplace_back(file, whyNot);
    });
    for (const std::string& file : {good, bad, missing}) {
        EptDocument* document = host::LoadDocument(ept_test::ModulePath(file));
        EXPECT_EQ(document != nullptr, file == good) << file;
        // Two of the three loads give null, so this also relies on freeing null doing nothing.
        host::FreeDocument(document);
    }
    // The observer captures a local vector by reference, so it has to be removed before the test
    // returns; a later load would otherwise write into a vector that is gone.
    app::ObserveDocumentLoads(nullptr);
    // Each load is reported once and in the order of the calls, the successful one included, with
    // an empty reason.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{
                         {good, ""},
                         {bad, "line 2: names point 2, which the file does not define"},
                         {missing, "no such file"}}));
    EXPECT_TRUE(scene::Documents().empty());
}

}  // namespace
