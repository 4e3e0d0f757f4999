// `ept scene` from the outside: what a saved scene holds, for people and as JSON, and one line for
// every scene it cannot show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/module_contract.h"
#include "app/services/table.h"
#include "tests/support/ept_program.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/host_fixture.h"
#include "tests/support/module_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;

// Each test here compares two processes: the scene is built and saved by this one, then read by a
// separate ept run. Only the file links them, so whatever the output shows must have survived the
// save and the load.
class EptSceneTest : public EptTest {
protected:
    // Saved by this process's host; the ept run loads it into its own.
    std::string Saved(EptDocument* document, const std::string& name) {
        std::string error;
        std::string file = temp.File(name).string();
        // EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
        // function that returns a string. After a failed save the path is still returned, and the
        // ept run on it is checked on its own.
        EXPECT_TRUE(app::SaveScene(document, file, error)) << error;
        return file;
    }

    // Builds the smallest scene that exercises nesting, the active mark and a missing name, and
    // returns the path of its file. The expected text and JSON below depend on these exact
    // objects, so change them together.
    std::string Walk() {
        EptDocument* document = scene::CreateDocument();
        scene::SetFrameRate(document, 24);
        EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Rig");
        EptObject* mesh = scene::AddObject(document, group, EPT_OBJECT_MESH, "Walker",
                                           {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        // Two triangles, 0-1-2 and 0-2-3, share a diagonal of the square, so the face count (2)
        // differs from the point count (4) and a mix-up of the two would show.
        scene::Faces(mesh) = {{{0, 1, 2}, true, {}}, {{0, 2, 3}, true, {}}};
        scene::SetActiveObject(document, mesh);
        // An empty name must be printed as (unnamed), without quotes. This object is also the
        // second top-level one: Walker sits inside Rig and is left out of that count.
        scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "");
        return Saved(document, "walk.eptscene");
    }
};

TEST_F(EptSceneTest, ShowsTheObjectsOfASavedScene) {
    std::string file = Walk();
    EptOutcome shown = Run("scene " + Quoted(file));
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.out, file +
                             ": 24 frames a second, 2 top-level objects\n"
                             "\"Rig\" (group): 0 points, 0 faces\n"
                             "  \"Walker\" (mesh): 4 points, 2 faces, active\n"
                             "(unnamed) (mesh): 0 points, 0 faces\n");

    EptOutcome json = Run("scene --json " + Quoted(file));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["file"], file);
    EXPECT_EQ(parsed["frameRate"], 24);
    // Fatal, because the lines below index into this array.
    ASSERT_EQ(parsed["objects"].size(), 2u);
    const nlohmann::json& walker = parsed["objects"][0]["children"][0];
    EXPECT_EQ(walker["name"], "Walker");
    EXPECT_EQ(walker["type"], EPT_OBJECT_MESH);
    EXPECT_EQ(walker["points"], 4);
    EXPECT_EQ(walker["faces"], 2);
    EXPECT_EQ(walker["active"], true);
    // A mesh without tracks still has the key, with an empty array rather than null, so a reader
    // can loop over it unconditionally.
    EXPECT_EQ(walker["tracks"], nlohmann::json::array());
}

TEST_F(EptSceneTest, AnOBJFileIsASceneToo) {
    std::string file = temp.WriteBytes("tri.obj", "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    EptOutcome shown = Run("scene " + Quoted(file));
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    // The OBJ text gives no frame rate and no active object, yet the scene reports 30 frames a
    // second and an active mesh. The counts of one also check the singular wording.
    EXPECT_EQ(shown.out,
              file + ": 30 frames a second, 1 top-level object\n\"Tri\" (mesh): 3 points, 1 face, active\n");
}

TEST_F(EptSceneTest, ScenesItCannotShowAreOneLineAndAFailure) {
    // A node type the module does not register: the scene loads up to it, then goes without a trace.
    ResetFakes();
    constexpr int32_t UnknownId = 4242;
    // The type is registered in this process only, and before AllocateTrack asks for it. The scene
    // can therefore be built and saved here, while the ept run meets an id it has no plug-in for.
    ASSERT_TRUE(RegisterFakeTrackTypes(UnknownId, "Elsewhere"));
    EptDocument* document = scene::CreateDocument();
    EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", {{0, 0, 0}});
    const EptHostInterface& table = *app::HostInterface();
    table.InsertTrack(mesh, table.AllocateTrack(UnknownId));
    std::string unknown = Saved(document, "elsewhere.eptscene");
    // The saved file is all the cases need, so the document built from the fake type is dropped
    // before they run.
    app::scene::ResetScene();

    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    // Each reason is only a fragment of the expected message; the loop checks the prefix, which
    // names the file, separately.
    const Case cases[] = {
        {"missing", temp.File("nowhere.eptscene").string(), "no such file"},
        {"neither scene nor OBJ", temp.WriteBytes("notes.txt", "take 3\n").string(), "neither a saved scene"},
        {"a newer version",
         temp.WriteBytes("new.eptscene", R"({"format": "ept scene", "version": 9})").string(),
         "version 9 is newer"},
        {"an unknown track type", unknown, "no plug-in registered a track type with id 4242"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EptOutcome outcome = Run("scene " + Quoted(c.file));
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(outcome.err.rfind("ept: " + c.file + ": ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        // The first line break must also be the last character, which rules out a second line.
        // Empty output would satisfy this too, both sides being npos; the prefix check above
        // excludes it.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    }
}

TEST_F(EptSceneTest, HelpAndUsage) {
    EptOutcome help = Run("scene --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--json"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("SCENE"), std::string::npos) << help.out;
    // Wrong usage exits with 2, set apart from the 1 of a scene that cannot be shown.
    EXPECT_EQ(Run("scene").exitCode, 2) << "SCENE is required";
    EXPECT_EQ(Run("scene a b").exitCode, 2);
}

}  // namespace

namespace {

// A scene whose track the built module made: ept starts the module, whose types remake it.
class EptSceneTracksTest : public ModuleTest {};

TEST_F(EptSceneTracksTest, ShowsTracksSequencesAndKeysInTimeOrder) {
    const EptHostInterface& table = *app::HostInterface();
    EptDocument* document = scene::CreateDocument();
    // At 25 frames a second, frame 1 is 1/25 = 0.04 s and frame 2 is 2/25 = 0.08 s, the seconds
    // expected below.
    scene::SetFrameRate(document, 25);
    EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", {{0, 0, 0}});
    scene::SetActiveObject(document, mesh);
    EptNode* track = table.AllocateTrack(app::PointCacheId);
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    scene::SetParameter(sequence, app::PathParameter, "/caches/walk");
    // A time is a frame number over a rate. The rate matches the document's, so the numerator
    // comes out as the frame shown.
    table.SetSequenceStart(sequence, {0, 25});
    table.SetSequenceEnd(sequence, {2, 25});
    // Inserted out of time order: shown in time order, as keys are counted.
    for (int frame : {2, 0, 1}) {
        EptNode* key = table.AllocateKey(app::PointCacheId);
        scene::SetParameter(key, app::PathParameter, "walk_000" + std::to_string(frame) + ".ept");
        table.SetKeyTime(key, {static_cast<float>(frame), 25});
        table.InsertKey(sequence, key);
    }
    // The tree is put together from the bottom up: keys into the sequence, the sequence into the
    // track, and the track into the mesh last.
    table.InsertSequence(track, sequence, EPT_INSERT_SEQUENCE);
    table.InsertTrack(mesh, track);
    std::string error;
    std::string file = temp.File("walk.eptscene").string();
    ASSERT_TRUE(app::SaveScene(document, file, error)) << error;

    EptOutcome shown = RunEpt("scene " + Quoted(file), temp);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    // The sequence's folder does not exist, which is noted in its line and is no failure: the exit
    // code stays 0 and the error output empty.
    EXPECT_EQ(
        shown.out,
        file +
            ": 25 frames a second, 1 top-level object\n"
            "\"Walker\" (mesh): 1 point, 0 faces, active\n"
            "  track 0: Point cache (plug-in 1002489), 1 sequence\n"
            "    sequence 0: folder /caches/walk (not there), frame 0 (0 s) to frame 2 (0.08 s), 3 keys\n"
            "      key 0: frame 0 (0 s), walk_0000.ept\n"
            "      key 1: frame 1 (0.04 s), walk_0001.ept\n"
            "      key 2: frame 2 (0.08 s), walk_0002.ept\n");

    EptOutcome json = RunEpt("scene --json " + Quoted(file), temp);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json parsed = nlohmann::json::parse(json.out);
    const nlohmann::json& shownTrack = parsed["objects"][0]["tracks"][0];
    EXPECT_EQ(shownTrack["plugin"], app::PointCacheId);
    const nlohmann::json& shownSequence = shownTrack["sequences"][0];
    EXPECT_EQ(shownSequence["folder"], "/caches/walk");
    EXPECT_EQ(shownSequence["end"]["frame"], 2.0);
    ASSERT_EQ(shownSequence["keys"].size(), 3u);
    // Index 1 holds frame 1, though that key was inserted last, so the JSON follows time order as
    // the text does.
    EXPECT_EQ(shownSequence["keys"][1]["file"], "walk_0001.ept");
    EXPECT_EQ(shownSequence["keys"][1]["time"]["frame"], 1.0);
    EXPECT_DOUBLE_EQ(shownSequence["keys"][1]["time"]["seconds"].get<double>(), 0.04);
}

}  // namespace
