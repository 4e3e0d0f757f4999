// `ept fill` as a job against the built module: a fill that will not play as it should, or that
// made no keys, is refused with its lines and leaves the object without the track it made.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/jobs/fill_job.h"
#include "app/scene/scene.h"
#include "app/services/memory.h"
#include "tests/support/module_fixture.h"

namespace {

namespace scene = app::scene;
using ept_test::PointFileBytes;

class FillJobTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        document = scene::CreateDocument(temp.File("scene.obj").string());
        mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Cube", {{1, 2, 3}, {4, 5, 6}});
    }

    bool Fill(bool force = false) {
        app::jobs::FillRequest request;
        request.scene = "scene.obj";
        request.cacheFolder = temp.File("cache").string();
        request.force = force;
        err.str("");
        app::Problems problems = app::cli::TellingProblems(nullptr, err);
        const std::optional<app::jobs::FilledTrack> filled =
            app::jobs::FillTrack(document, request, problems);
        if (filled) made = *filled;
        return filled.has_value();
    }

    EptDocument* document = nullptr;
    EptObject* mesh = nullptr;
    app::jobs::FilledTrack made;
    std::ostringstream err;
};

TEST_F(FillJobTest, AFolderOfAnotherPointCountIsRefusedUnlessForced) {
    for (int frame = 0; frame < 2; ++frame)
        temp.WriteBytes("cache/Cube_000" + std::to_string(frame) + ".ept", PointFileBytes({{0, 0, 0}}));
    EXPECT_FALSE(Fill());
    EXPECT_NE(err.str().find("1 point where the mesh has 2"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("no track filled"), std::string::npos) << err.str();
    EXPECT_TRUE(scene::Tracks(mesh).empty());

    EXPECT_TRUE(Fill(/*force=*/true)) << err.str();
    EXPECT_EQ(made.keys, 2u);
    EXPECT_EQ(scene::Tracks(mesh).size(), 1u);
}

TEST_F(FillJobTest, AFillerRunThatMadeNoKeysIsRefused) {
    // The filler makes its track before it has the files' records; without them it has no keys
    // (as when the folder is renamed away while it runs).
    temp.WriteBytes("cache/Cube_0000.ept", PointFileBytes({{0, 0, 0}, {1, 1, 1}}));
    app::memory::FailRequestsTagged("stack.cpp");
    const bool filled = Fill(/*force=*/true);
    app::memory::ClearFailures();
    EXPECT_FALSE(filled);
    EXPECT_TRUE(scene::Tracks(mesh).empty());
    EXPECT_NE(err.str().find("made a track of no keys"), std::string::npos) << err.str();
}

}  // namespace
