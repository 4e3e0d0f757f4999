// The SCENE argument of the commands: OBJ files and saved scenes told apart, paths made absolute, and
// one line for every file that is neither.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/files/faults.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/scene/scene_input.h"
#include "tests/support/host_fixture.h"

namespace {

namespace scene = app::scene;

// Writes small files into the fixture's temp folder, hands their paths to app::LoadSceneInput, and
// checks either the document that comes back or the one-line error. Cases sit in tables, and
// SCOPED_TRACE names the row that failed. Triangle is the valid OBJ text shared by the tests: one
// object, Tri, whose single face uses all three points.
constexpr const char* Triangle = "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

class SceneInputTest : public HostTest {
protected:
    // A saved scene holding one object of that name.
    std::string SavedScene(const std::string& name, const std::string& objectName) {
        EptDocument* document = scene::CreateDocument();
        scene::AddObject(document, nullptr, EPT_OBJECT_MESH, objectName, {{1, 2, 3}});
        std::string error;
        std::string file = temp.File(name).string();
        // EXPECT rather than ASSERT: a fatal assertion needs a function returning void, and the
        // document must still be freed after a failed save.
        EXPECT_TRUE(app::SaveScene(document, file, error)) << error;
        scene::FreeDocument(document);
        return file;
    }
};

TEST_F(SceneInputTest, OBJFilesAndSavedScenesByTheirSuffixOrTheirContent) {
    struct Case {
        const char* what;
        std::string file;
        const char* objectName;
    };
    // Rows two and four carry suffixes that settle nothing, so those files have to be recognised
    // by their content.
    const Case cases[] = {
        {"an OBJ file", temp.WriteBytes("tri.obj", Triangle).string(), "Tri"},
        {"OBJ under another suffix", temp.WriteBytes("tri.txt", Triangle).string(), "Tri"},
        {"a saved scene", SavedScene("walk.eptscene", "Walker"), "Walker"},
        {"a saved scene under another suffix", SavedScene("walk.json", "Walker"), "Walker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EptDocument* document = app::LoadSceneInput(c.file, error);
        // Stops here on a null document, because the lines below read through it.
        ASSERT_NE(document, nullptr) << error;
        ASSERT_EQ(scene::Objects(document).size(), 1u);
        EXPECT_EQ(scene::Objects(document)[0]->name, c.objectName);
        EXPECT_EQ(scene::DocumentPath(document), c.file);
        scene::FreeDocument(document);
    }
}

TEST_F(SceneInputTest, ARelativePathBecomesTheDocumentsFullPath) {
    temp.WriteBytes("scenes/tri.obj", Triangle);
    std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before the first
    // ASSERT, which could leave the test early.
    std::filesystem::current_path(temp.File("scenes"));
    std::string error;
    // Nothing here creates "sub"; the expected path has both "./" and "sub/.." folded away,
    // leaving scenes/tri.obj.
    EptDocument* document = app::LoadSceneInput("./sub/../tri.obj", error);
    std::filesystem::current_path(before);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_EQ(scene::DocumentPath(document), temp.File("scenes/tri.obj").string());
}

TEST_F(SceneInputTest, FilesThatAreNoSceneGetOneLineNamingThem) {
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", temp.File("nowhere.obj").string(), "no such file"},
        {"a folder", temp.MakeFolder("frames").string(), "a folder"},
        {"neither", temp.WriteBytes("notes.txt", "walk cycle, take 3\n").string(),
         "neither a saved scene nor"},
        {"binary", temp.WriteBytes("frame.ept", std::string("EPTF\0\0\0\1", 8)).string(), "neither"},
        {"OBJ naming points it lacks", temp.WriteBytes("broken.obj", "v 0 0 0\nf 1 2 3\n").string(),
         "line 2: names point 2, which the file does not define"},
        {"unreadable", temp.WriteBytes("locked.obj", Triangle).string(), "Permission denied"},
        {"OBJ under the scene suffix", temp.WriteBytes("tri.eptscene", Triangle).string(),
         "not a saved scene"},
    };
    // Has to follow the table, whose initialiser writes locked.obj.
    app::faults::MakeUnreadable(temp.File("locked.obj"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(app::LoadSceneInput(c.file, error), nullptr);
        EXPECT_EQ(error.rfind(c.file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A failed load may not leave a half-made document registered.
        EXPECT_TRUE(scene::Documents().empty());
    }
}

}  // namespace
