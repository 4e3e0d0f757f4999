// One key order for every command: a saved scene whose key times are stored with denominators of
// both signs, out of time order, is played, listed, browsed and checked, and all four put the same
// file at the same place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "tests/support/ept_program.h"
#include "tests/support/module_fixture.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;
namespace scene = app::scene;
using Json = nlohmann::json;

constexpr int Files = 4;

std::string FileName(int number) { return "walk_000" + std::to_string(number) + ".ept"; }

class EptKeyOrderTest : public ModuleTest {
protected:
    // Point file k holds the one point (k, k, k); the track the filler makes of them is saved, then its
    // keys are stored as times of both signs and out of order: file k at frame k - 1, as
    // [1, -30], [0, 30], [-1, -30], [2, 30], in the order 2, 0, 3, 1.
    void SetUp() override {
        ModuleTest::SetUp();
        cache = temp.MakeFolder("cache").string();
        for (int k = 0; k < Files; ++k)
            WriteFileBytes(fs::path(cache) / FileName(k), PointFileBytes({{float(k), float(k), float(k)}}));
        EptDocument* document = scene::CreateDocument();
        EptObject* walker = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", {{0, 0, 0}});
        scene::SetActiveObject(document, walker);
        app::choosers::QueueAnswer(cache);
        EXPECT_TRUE(app::registry::RunCommand(app::TrackFillerCommandId, document).has_value());
        sceneFile = temp.File("walk.eptscene").string();
        std::string error;
        EXPECT_TRUE(app::SaveScene(document, sceneFile, error)) << error;
        scene::FreeDocument(document);

        Json saved = Json::parse(ReadFileBytes(sceneFile));
        Json& sequence = saved["objects"][0]["tracks"][0]["sequences"][0];
        Json& keys = sequence["keys"];
        ASSERT_EQ(keys.size(), std::size_t{Files});
        const Json times[Files] = {{1, -30}, {0, 30}, {-1, -30}, {2, 30}};
        for (int k = 0; k < Files; ++k) {
            ASSERT_EQ(keys[k]["parameters"][std::to_string(app::PathParameter)], FileName(k));
            keys[k]["time"] = times[k];
        }
        keys = Json::array({keys[2], keys[0], keys[3], keys[1]});
        sequence["start"] = {1, -30};
        sequence["end"] = {-2, -30};
        WriteFileBytes(sceneFile, saved.dump());
    }

    EptOutcome Run(const std::string& arguments) { return RunEpt(arguments, temp); }

    std::string cache;
    std::string sceneFile;
};

TEST_F(EptKeyOrderTest, PlayListBrowseAndCheckAgree) {
    // ept scene lists file k as key k, at frame k - 1.
    const EptOutcome listed = Run("scene --json " + Quoted(sceneFile));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const Json sequence = Json::parse(listed.out)["objects"][0]["tracks"][0]["sequences"][0];
    EXPECT_EQ(sequence["start"]["frame"], -1);
    EXPECT_EQ(sequence["end"]["frame"], 2);
    ASSERT_EQ(sequence["keys"].size(), std::size_t{Files});
    for (int k = 0; k < Files; ++k) {
        EXPECT_EQ(sequence["keys"][k]["file"], FileName(k)) << "key " << k;
        EXPECT_EQ(sequence["keys"][k]["time"]["frame"], k - 1) << "key " << k;
    }

    // ept browse takes key 0 for file 0 at frame -1.
    const EptOutcome browsed =
        Run("browse " + Quoted(sceneFile) + " --key 0 --choose " + Quoted(cache + "/" + FileName(0)));
    ASSERT_EQ(browsed.exitCode, 0) << browsed.err;
    EXPECT_EQ(browsed.out, "key 0 (frame -1) of \"Walker\": " + FileName(0) + ", unchanged\n");

    // ept play shows file k at frame k - 1, over the sequence's range.
    const std::string out = temp.File("played").string();
    const EptOutcome played = Run("play " + Quoted(sceneFile) + " --out " + Quoted(out));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    for (int k = 0; k < Files; ++k) {
        const std::string v = std::to_string(k);
        EXPECT_EQ(ReadFileBytes(fs::path(out) / ("Walker_000" + v + ".obj")),
                  "o Walker\nv " + v + " " + v + " " + v + "\n")
            << "frame " << k - 1;
    }
    EXPECT_FALSE(fs::exists(fs::path(out) / "Walker_0004.obj"));

    // ept check plays file k as the k-th, on the scene's mesh.
    const EptOutcome checked = Run("check --json " + Quoted(cache) + " --mesh " + Quoted(sceneFile));
    ASSERT_EQ(checked.exitCode, 0) << checked.err << checked.out;
    const Json report = Json::parse(checked.out);
    ASSERT_EQ(report["files"].size(), std::size_t{Files});
    for (int k = 0; k < Files; ++k) {
        EXPECT_EQ(report["files"][k]["name"], FileName(k));
        EXPECT_EQ(report["files"][k]["frame"], k);
    }
}

TEST_F(EptKeyOrderTest, ATimeOverTheDenominatorZeroIsOneLineNamingTheFile) {
    Json saved = Json::parse(ReadFileBytes(sceneFile));
    saved["objects"][0]["tracks"][0]["sequences"][0]["keys"][1]["time"] = {1, 0};
    WriteFileBytes(sceneFile, saved.dump());
    const std::string key0 = " --key 0 --choose " + Quoted(cache + "/" + FileName(0));
    for (const std::string& command :
         {"scene " + Quoted(sceneFile), "play " + Quoted(sceneFile), "browse " + Quoted(sceneFile) + key0}) {
        const EptOutcome outcome = Run(command);
        EXPECT_EQ(outcome.exitCode, 1) << command;
        EXPECT_EQ(outcome.out, "") << command;
        EXPECT_TRUE(outcome.err.starts_with("ept: " + sceneFile + ": ")) << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with("keys[1].time: a time over the denominator 0\n")) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
}

}  // namespace
