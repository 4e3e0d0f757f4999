// `ept browse` from the outside, on a saved scene whose track the built module's track filler made:
// the key's file and the sequence's folder chosen as with the browse button, the scene saved in
// place, and every answer that changes nothing leaving the scene file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "tests/support/ept_program.h"
#include "tests/support/module_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;

// Works on one scene file that SetUp builds in this process and then keeps as bytes. Browse puts
// those bytes back and runs the program, so the cases of a loop do not build on one another.
// Reread loads the file again and gives the stored folder and key names, which tests compare
// beside the exit code and the printed text. Where nothing may change, the file's bytes are
// compared with the kept ones instead. The expected texts rest on the fixture: "Walker" is the
// second object and its keys 0 to 2 lie on frames 0 to 2.
class EptBrowseTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        cache = temp.MakeFolder("cache").string();
        // Each file holds two points, as many as "Walker" gets below. The tests count on key n
        // being named walk_000n.ept.
        for (const char* name : {"walk_0000.ept", "walk_0001.ept", "walk_0002.ept"})
            WriteFileBytes(std::filesystem::path(cache) / name, PointFileBytes({{0, 0, 0}, {1, 1, 1}}));
        // Filled as a person fills it: the mesh made active, the filler run, its chooser answered.
        EptDocument* document = scene::CreateDocument();
        scene::SetFrameRate(document, 24);
        // A mesh without a track stands first, so the command has to pass over it to reach
        // "Walker", and Reread has to take index 1.
        scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Still", {{0, 0, 0}});
        EptObject* walker =
            scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", {{0, 0, 0}, {1, 1, 1}});
        scene::SetActiveObject(document, walker);
        // The answer must be waiting before the command runs, because the chooser is answered from
        // within that call.
        app::choosers::QueueAnswer(cache);
        EXPECT_TRUE(app::registry::RunCommand(app::TrackFillerCommandId, document).has_value());
        // Reread takes the front track without looking further, so exactly one has to be there.
        EXPECT_EQ(scene::Tracks(walker).size(), 1u);
        sceneFile = temp.File("walk.eptscene").string();
        std::string error;
        EXPECT_TRUE(app::SaveScene(document, sceneFile, error)) << error;
        scene::FreeDocument(document);
        saved = ReadFileBytes(sceneFile);
    }

    // The point-cache track's sequence folder and its keys' files in time order, as saved.
    struct Saved {
        std::string folder;
        std::vector<std::string> keys;
    };
    // Reads the file afresh, so the tests see what was stored and not only what the program
    // printed. If the file does not load, the test is marked failed and an empty Saved comes back.
    Saved Reread() {
        std::string error;
        EptDocument* document = app::LoadScene(sceneFile, error);
        EXPECT_TRUE(document) << error;
        Saved result;
        // An ASSERT cannot be used in a function that returns a value, so the null document has to
        // be turned away by hand.
        if (!document) return result;
        // The way down is object, track, sequence, keys. Both front() calls need a list that is
        // not empty, which holds for the scene as SetUp fills it.
        EptNode* sequence = scene::Children(scene::Tracks(scene::Objects(document)[1]).front()).front();
        // One parameter id serves both levels: on the sequence it holds the folder, on a key the
        // file's name.
        result.folder = scene::Parameter(sequence, app::PathParameter);
        for (EptNode* key : scene::Children(sequence))
            result.keys.push_back(scene::Parameter(key, app::PathParameter));
        // The names are in the result's own strings by now, so they outlive the document.
        scene::FreeDocument(document);
        return result;
    }

    // The scene file is reset before the run, not after it, so a test can still inspect what the
    // run left behind.
    EptOutcome Browse(const std::string& arguments) {
        WriteFileBytes(sceneFile, saved);
        return RunEpt("browse " + Quoted(sceneFile) + " " + arguments, temp);
    }

    std::string cache;
    std::string sceneFile;
    std::string saved;  // the scene file's bytes as filled
};

TEST_F(EptBrowseTest, AKeyTakesTheChosenFilesName) {
    const std::string run = temp.WriteBytes("elsewhere/run_0007.ept", PointFileBytes({{0, 0, 0}})).string();
    // It shares its name with the first file of the sequence's folder, so the name the key keeps
    // leads to that file and not to the chosen one.
    const std::string shadowed =
        temp.WriteBytes("elsewhere/walk_0000.ept", PointFileBytes({{0, 0, 0}})).string();
    struct Case {
        const char* what;
        int key;
        std::string chosen;
        std::string keyAfter;
        std::string warning;  // after "not in the sequence's folder ...; "; empty for none
    };
    const Case cases[] = {
        {"a file of the sequence's folder", 1, cache + "/walk_0002.ept", "walk_0002.ept", ""},
        {"a file elsewhere: its name only", 2, run, "run_0007.ept",
         "the key keeps only the name run_0007.ept, which plays only where the scene's file search finds a "
         "file of that name"},
        {"elsewhere, under a name the folder has", 2, shadowed, "walk_0000.ept",
         "the key keeps only the name walk_0000.ept, and the file of that name in the sequence's folder "
         "plays, not this one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EptOutcome outcome = Browse("--key " + std::to_string(c.key) + " --choose " + Quoted(c.chosen));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        // Starts from the filled names and changes one entry. Choosing walk_0002.ept for key 1
        // gives walk_0000, walk_0002, walk_0002: two keys may name the same file.
        std::vector<std::string> keys{"walk_0000.ept", "walk_0001.ept", "walk_0002.ept"};
        // A copy, taken before the entry is replaced, because the messages below show the old
        // name.
        const std::string before = keys[c.key];
        keys[c.key] = c.keyAfter;
        Saved after = Reread();
        EXPECT_EQ(after.keys, keys);
        EXPECT_EQ(after.folder, cache) << "the folder stays";
        // The module's own line first: the key's joined path, printed before its chooser opened.
        std::string err = cache + "/" + before + "\n";
        // Standard error is compared whole, so the case without a warning also proves that no
        // "ept:" line appears.
        if (!c.warning.empty())
            err += "ept: " + c.chosen + ": not in the sequence's folder " + cache + "; " + c.warning + "\n";
        EXPECT_EQ(outcome.err, err);
        // One number stands for both the key and its frame, since the keys lie one to a frame from
        // 0.
        const std::string key = std::to_string(c.key);
        EXPECT_EQ(outcome.out, "key " + key + " (frame " + key + ") of \"Walker\": " + before + " -> " +
                                   c.keyAfter + "\n" + sceneFile + ": saved\n");
    }
}

TEST_F(EptBrowseTest, ASequenceTakesTheChosenFolder) {
    const auto other = temp.MakeFolder("other cache");
    // Relative to where ept runs, as a person types it: the folder is kept in full.
    const std::string relative = std::filesystem::relative(other, std::filesystem::current_path()).string();
    EptOutcome outcome = Browse("--sequence --choose " + Quoted(relative));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "") << "the sequence prints nothing";
    EXPECT_EQ(outcome.out, "the sequence of \"Walker\": " + cache + " -> " + other.string() + "\n" +
                               sceneFile + ": saved\n");
    Saved after = Reread();
    EXPECT_EQ(after.folder, other.string());
    // The new folder is empty, yet the keys keep their names: choosing a folder does not touch
    // them.
    EXPECT_EQ(after.keys, (std::vector<std::string>{"walk_0000.ept", "walk_0001.ept", "walk_0002.ept"}));

    // The reset in Browse makes the cache folder the current one again. Choosing it is a success,
    // but no "saved" line is printed.
    EptOutcome same = Browse("--sequence --choose " + Quoted(cache));
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "the sequence of \"Walker\": " + cache + ", unchanged\n");
}

// Every answer that changes nothing: one line, exit 1, the scene file byte for byte as it was.
TEST_F(EptBrowseTest, NothingChangesWithoutAPointFileOrFolderChosen) {
    const std::string notes = temp.WriteBytes("elsewhere/notes.txt", "take 3\n").string();
    const std::string folder = temp.File("elsewhere").string();
    const std::string missing = folder + "/none.ept";
    struct Case {
        const char* what;
        std::string arguments;
        std::string line;
        bool modulePrints;  // the key's joined path, printed before its chooser opens
    };
    // For a key, the module's line shows how far the run got: a cancelled choice and a wrong
    // suffix come after it, while a folder, a missing file or a key past the last is turned down
    // before it.
    const Case cases[] = {
        {"cancelled key chooser", "--key 0",
         "key 0 (frame 0) of \"Walker\": no file chosen, nothing changed (name one with --choose)", true},
        {"cancelled folder chooser", "--sequence",
         "the sequence of \"Walker\": no folder chosen, nothing changed (name one with --choose)", false},
        {"another suffix", "--key 0 --choose " + Quoted(notes),
         notes + ": not a point file (suffix \"ept\"), which a key does not take; nothing changed", true},
        {"a folder for a key", "--key 0 --choose " + Quoted(folder), folder + ": is a folder, not a file",
         false},
        {"a file for a sequence", "--sequence --choose " + Quoted(notes), notes + ": is a file, not a folder",
         false},
        {"a missing file", "--key 0 --choose " + Quoted(missing), missing + ": no such file", false},
        {"a key past the last", "--key 3 --choose " + Quoted(cache + "/walk_0001.ept"),
         sceneFile + ": the sequence of \"Walker\" has keys 0 to 2, no key 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EptOutcome outcome = Browse(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        // The cases that expect the module's line all use key 0, so the file name in it is fixed.
        EXPECT_EQ(outcome.err, (c.modulePrints ? cache + "/walk_0000.ept\n" : "") + "ept: " + c.line + "\n");
        EXPECT_EQ(ReadFileBytes(sceneFile), saved);
        EXPECT_EQ(Entries(temp.Path()),
                  (std::vector<std::string>{"cache", "elsewhere", "ept.err", "ept.out", "walk.eptscene"}))
            << "nothing written beside the scene";
    }
}

TEST_F(EptBrowseTest, ScenesWithoutATrackToBrowse) {
    const std::string obj =
        temp.WriteBytes("tri.obj", "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    // A folder is no answer for a key either, but the line expected is the one about the scene.
    EptOutcome fromObj = RunEpt("browse " + Quoted(obj) + " --key 0 --choose " + Quoted(cache), temp);
    EXPECT_EQ(fromObj.exitCode, 1);
    EXPECT_EQ(fromObj.err,
              "ept: " + obj + ": is an OBJ file, which holds no tracks: browse a saved scene (.eptscene)\n");

    EptDocument* document = scene::CreateDocument();
    scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Still", {{0, 0, 0}});
    std::string error;
    const std::string still = temp.File("still.eptscene").string();
    ASSERT_TRUE(app::SaveScene(document, still, error)) << error;
    scene::FreeDocument(document);
    // This scene is not the fixture's, so its bytes are kept here and the program is run without
    // Browse.
    const std::string before = ReadFileBytes(still);
    EptOutcome untracked = RunEpt("browse " + Quoted(still) + " --sequence --choose " + Quoted(cache), temp);
    EXPECT_EQ(untracked.exitCode, 1);
    EXPECT_EQ(untracked.err,
              "ept: " + still +
                  ": no mesh object has a point-cache track (make one with the track filler first)\n");
    EXPECT_EQ(ReadFileBytes(still), before);
}

TEST_F(EptBrowseTest, HelpAndUsage) {
    EptOutcome help = RunEpt("browse --help", temp);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"SCENE", "--key", "--sequence", "--choose", "--module"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word << "\n" << help.out;
    EXPECT_NE(RunEpt("--help", temp).out.find("browse"), std::string::npos);
    // In turn: no target, two targets, a negative key, a key that is no number, and a choice
    // without a target. Each is a misuse, exit 2, and leaves the scene alone.
    for (const char* arguments : {"", "--key 0 --sequence", "--key -1", "--key x", "--choose a.ept"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Browse(arguments).exitCode, 2);
        EXPECT_EQ(ReadFileBytes(sceneFile), saved);
    }
}

}  // namespace
