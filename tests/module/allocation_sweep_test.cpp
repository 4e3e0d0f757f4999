// Memory that runs out at every point of a user's scenario. Each scenario runs once to count the
// module's memory requests, then once per request k with request k refused: whatever k is, the module
// does not crash, gives back every block, reports no more than the refusal itself calls for ("NO
// MEMORY: stack.cpp 218" when it was an array's block), and leaves a scene the host can still play,
// and save and load back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/jobs/convert_job.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/choosers.h"
#include "app/services/leak_report.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/module_file.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "host/host.h"
#include "tests/support/module_fixture.h"
#include "tests/support/point_cache_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;
namespace memory = app::memory;
namespace choosers = app::choosers;
namespace fs = std::filesystem;

constexpr int PlayedFrames = 10;
const std::string ArrayReport = "NO MEMORY: stack.cpp 218";

// The tag of every request the module made, in order, as the host accounts it.
std::vector<std::string> requestTags;

void* LoggingAllocate(std::size_t size, int32_t line, const char* sourceFile) {
    requestTags.push_back(std::string(sourceFile ? sourceFile : "?") + ":" + std::to_string(line));
    return app::HostInterface()->AllocateMemory(size, line, sourceFile);
}

// Points of frame f of the cached mesh: three points that no other frame has.
std::vector<EptPoint> FramePoints(int f) {
    const float v = static_cast<float>(f) + 0.5f;
    return {{v, 0, 0}, {0, v, 0}, {0, 0, v}};
}

// What a scenario works on, made before the refusal is armed.
struct World {
    EptDocument* document = nullptr;
    EptObject* mesh = nullptr;  // active, three points
    fs::path folder;            // of this run only
    EptNode* key = nullptr;     // of the mesh's track, when the scenario filled one
    EptNode* sequence = nullptr;
};

class AllocationSweepTest;

struct Scenario {
    const char* name;
    // The module's start, resource loading and registration belong to the scenario itself.
    bool startsInScenario;
    // A refusal may leave the track it builds short of a key, so it plays other frames than with
    // plenty of memory; every other scenario's scene plays the same frames afterwards, whatever k was.
    bool buildsTheTrack;
    std::function<void(AllocationSweepTest&, World&)> prepare;
    std::function<void(AllocationSweepTest&, World&)> act;
};

std::ostream& operator<<(std::ostream& out, const Scenario& scenario) { return out << scenario.name; }

struct Outcome {
    std::vector<std::string> tags;  // of the requests the scenario's own steps made
    std::vector<std::string> messages;
    std::vector<std::string> diagnostics;  // the host's own lines: a bad free, a failed open
    std::string leftovers;
    std::size_t looseNodes = 0;  // made for the scene and neither inserted nor freed
    std::uint64_t unknownFrees = 0;
    std::vector<int> shown;  // per frame played afterwards: its cached frame, -1 the mesh as it was,
                             // -2 points of no frame at all
    std::string saveError;
    std::vector<int> shownLoaded;  // the same, by the scene saved and loaded back
};

class AllocationSweepTest : public HostTest, public ::testing::WithParamInterface<Scenario> {
public:
    // Files of frames from..to-1 in world's folder under sub, named sub_<f>.ept; answers the folder.
    std::string PointFiles(const World& world, const std::string& sub, int from, int to) {
        const fs::path folder = world.folder / sub;
        fs::create_directories(folder);
        for (int f = from; f < to; ++f)
            WriteFileBytes(folder / (sub + "_" + std::to_string(f) + ".ept"), PointFileBytes(FramePoints(f)));
        return folder.string();
    }

    // Runs the track filler on the world's mesh with the chooser answering folder, and remembers
    // the first key and the sequence it made.
    void Fill(World& world, const std::string& folder) {
        choosers::QueueAnswer(folder);
        app::registry::RunCommand(TrackFillerCommandId, world.document);
        const auto& tracks = scene::Tracks(world.mesh);
        if (tracks.empty() || scene::Children(tracks.back()).empty()) return;
        world.sequence = scene::Children(tracks.back())[0];
        if (!scene::Children(world.sequence).empty()) world.key = scene::Children(world.sequence)[0];
    }

    void StartModule() {
        ASSERT_EQ(
            module->Call(EPT_ACTION_START, reinterpret_cast<intptr_t>(&table), 0, module->Path().c_str()), 1);
        module->LoadResources();
        module->Register();
    }

    // One run from a fresh host to the module's end; refuse > 0 refuses the scenario's refuse-th
    // request.
    Outcome Run(const Scenario& scenario, int refuse) {
        app::ResetHost();
        host::BindInterface(app::HostInterface());
        app::messages::SetEcho(false);
        choosers::SetAskTerminal(false);
        requestTags.clear();
        table = *app::HostInterface();
        table.AllocateMemory = LoggingAllocate;
        std::string error;
        module = app::ModuleFile::Open(EPT_MODULE_FILE, error);
        EXPECT_TRUE(module) << error;
        Outcome outcome;
        if (!module) return outcome;
        if (!scenario.startsInScenario) StartModule();

        World world;
        world.folder = temp.MakeFolder("run" + std::to_string(refuse));
        world.document = scene::CreateDocument((world.folder / "scene.obj").string());
        world.mesh = scene::AddObject(world.document, nullptr, EPT_OBJECT_MESH, "Mesh", FramePoints(-1));
        scene::SetActiveObject(world.document, world.mesh);
        if (scenario.prepare) scenario.prepare(*this, world);

        const std::size_t tagsBefore = requestTags.size();
        const std::size_t messagesBefore = app::messages::Log().size();
        if (refuse > 0) memory::FailNthRequest(refuse);
        scenario.act(*this, world);
        memory::ClearFailures();
        outcome.looseNodes = scene::LooseNodeCount();
        outcome.tags.assign(requestTags.begin() + static_cast<std::ptrdiff_t>(tagsBefore), requestTags.end());
        const auto& log = app::messages::Log();
        outcome.messages.assign(log.begin() + static_cast<std::ptrdiff_t>(messagesBefore), log.end());

        // Saved as the scenario left it, and loaded back beside it, it plays the same frames.
        const std::string saved = (world.folder / "saved.eptscene").string();
        const bool savedWell = app::SaveScene(world.document, saved, outcome.saveError);
        outcome.shown = Play(world.document);
        if (!savedWell) return Finish(outcome);
        if (EptDocument* loaded = app::LoadScene(saved, outcome.saveError))
            outcome.shownLoaded = Play(loaded);
        return Finish(outcome);
    }

    // What the first object of document shows at each frame played.
    static std::vector<int> Play(EptDocument* document) {
        std::vector<int> frames;
        EptObject* object = scene::Objects(document).at(0);
        for (int f = 0; f < PlayedFrames; ++f) {
            app::animation::EvaluateDocument(document, static_cast<double>(f));
            int shown = -2;
            for (int g = -1; g < PlayedFrames && shown == -2; ++g)
                if (SameValues(scene::Points(object), FramePoints(g))) shown = g;
            frames.push_back(shown);
        }
        return frames;
    }

    Outcome Finish(Outcome& outcome) {
        // The file search telling where it sent a track is no fault of the run.
        for (const std::string& line : app::messages::Diagnostics())
            if (line.find("the file search found it") == std::string::npos)
                outcome.diagnostics.push_back(line);
        module->End();
        module.reset();
        outcome.leftovers = app::ModuleLeftovers();
        outcome.unknownFrees = memory::UnknownFrees();
        return outcome;
    }

    EptHostInterface table{};
    std::unique_ptr<app::ModuleFile> module;
};

const Scenario Scenarios[] = {
    {"StartingTheModule", true, false, nullptr,
     [](AllocationSweepTest& test, World&) { test.StartModule(); }},
    {"ExportOfOneObject", false, false,
     [](AllocationSweepTest&, World& world) { choosers::QueueAnswer((world.folder / "mesh.ept").string()); },
     [](AllocationSweepTest&, World& world) { app::registry::RunCommand(ExportCommandId, world.document); }},
    {"ExportOfAGroup", false, false,
     [](AllocationSweepTest&, World& world) {
         EptObject* group = scene::AddObject(world.document, nullptr, EPT_OBJECT_GROUP, "Body");
         scene::AddObject(world.document, group, EPT_OBJECT_MESH, "Arm", FramePoints(1));
         scene::AddObject(world.document, group, EPT_OBJECT_MESH, "Leg", FramePoints(2));
         scene::SetActiveObject(world.document, group);
         choosers::QueueAnswer(world.folder.string());
     },
     [](AllocationSweepTest&, World& world) { app::registry::RunCommand(ExportCommandId, world.document); }},
    {"ConversionOfThreeObjFiles", false, false,
     [](AllocationSweepTest&, World& world) {
         fs::create_directories(world.folder / "obj");
         for (int f = 0; f < 3; ++f)
             WriteFileBytes(world.folder / "obj" / ("walk_" + std::to_string(f) + ".obj"),
                            ObjText({{"Walk", FramePoints(f)}}));
     },
     [](AllocationSweepTest&, World& world) {
         app::Problems problems;
         app::jobs::Convert((world.folder / "obj").string(), (world.folder / "ept").string(), problems);
     }},
    {"FillingATrackFromFivePointFiles", false, true, nullptr,
     [](AllocationSweepTest& test, World& world) { test.Fill(world, test.PointFiles(world, "walk", 0, 5)); }},
    {"PlayingTenFramesOfAFilledTrack", false, false,
     [](AllocationSweepTest& test, World& world) {
         test.Fill(world, test.PointFiles(world, "walk", 0, PlayedFrames));
     },
     [](AllocationSweepTest&, World& world) {
         for (int f = 0; f < PlayedFrames; ++f) app::animation::EvaluateDocument(world.document, double(f));
     }},
    // The host makes every node of a saved scene through the module's allocators.
    {"LoadingASavedScene", false, false,
     [](AllocationSweepTest& test, World& world) {
         test.Fill(world, test.PointFiles(world, "walk", 0, 5));
         std::string error;
         EXPECT_TRUE(app::SaveScene(world.document, (world.folder / "filled.eptscene").string(), error))
             << error;
     },
     [](AllocationSweepTest&, World& world) {
         std::string error;
         app::LoadScene((world.folder / "filled.eptscene").string(), error);
     }},
    {"KeyBrowseWithTheChooserAnswered", false, false,
     [](AllocationSweepTest& test, World& world) {
         test.Fill(world, test.PointFiles(world, "walk", 0, 2));
         choosers::QueueAnswer(test.PointFiles(world, "other", 5, 6) + "/other_5.ept");
     },
     [](AllocationSweepTest&, World& world) {
         if (world.key) scene::PressParameter(world.key, BrowseParameter);
     }},
    {"SequenceBrowse", false, false,
     [](AllocationSweepTest& test, World& world) {
         test.Fill(world, test.PointFiles(world, "walk", 0, 2));
         choosers::QueueAnswer(test.PointFiles(world, "other", 0, 2));
     },
     [](AllocationSweepTest&, World& world) {
         if (world.sequence) scene::PressParameter(world.sequence, BrowseParameter);
     }},
    {"CheckMessage", false, false,
     [](AllocationSweepTest& test, World& world) {
         test.Fill(world, test.PointFiles(world, "walk", 0, 2));
         if (world.key) scene::SetParameter(world.key, PathParameter, "walk_0.obj");
     },
     [](AllocationSweepTest&, World& world) {
         if (world.key) scene::CheckNode(world.key);
     }},
};

TEST_P(AllocationSweepTest, EveryRefusedRequestIsSurvived) {
    const Scenario& scenario = GetParam();
    const Outcome counted = Run(scenario, 0);
    EXPECT_EQ(counted.leftovers, "");
    EXPECT_EQ(counted.looseNodes, 0u);
    EXPECT_EQ(counted.diagnostics, std::vector<std::string>{});
    EXPECT_EQ(std::count(counted.shown.begin(), counted.shown.end(), -2), 0);
    EXPECT_EQ(counted.saveError, "");
    EXPECT_EQ(counted.shownLoaded, counted.shown);
    ASSERT_EQ(std::count(counted.messages.begin(), counted.messages.end(), ArrayReport), 0);
    RecordProperty("requests", static_cast<int>(counted.tags.size()));

    for (std::size_t k = 1; k <= counted.tags.size(); ++k) {
        const std::string& refused = counted.tags[k - 1];
        SCOPED_TRACE("request " + std::to_string(k) + " of " + std::to_string(counted.tags.size()) + ", " +
                     refused + ", refused");
        const Outcome outcome = Run(scenario, static_cast<int>(k));
        EXPECT_EQ(outcome.leftovers, "");
        EXPECT_EQ(outcome.unknownFrees, 0u);
        EXPECT_EQ(outcome.looseNodes, 0u);
        EXPECT_EQ(outcome.diagnostics, std::vector<std::string>{});
        if (scenario.buildsTheTrack) {
            EXPECT_EQ(std::count(outcome.shown.begin(), outcome.shown.end(), -2), 0);
        } else {
            EXPECT_EQ(outcome.shown, counted.shown);
        }
        EXPECT_EQ(outcome.saveError, "");
        EXPECT_EQ(outcome.shownLoaded, outcome.shown);
        // An array's refusal is reported once; any other refusal is quiet. Everything else the module
        // says is what it says when memory is plentiful.
        const bool arrayBlock = refused.starts_with("stack.cpp:");
        std::vector<std::string> others;
        for (const std::string& line : outcome.messages)
            if (line != ArrayReport) others.push_back(line);
        EXPECT_EQ(outcome.messages.size() - others.size(), arrayBlock ? 1u : 0u);
        EXPECT_EQ(others, counted.messages);
        if (::testing::Test::HasFailure()) break;  // one failing k tells; the rest would repeat it
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllocationSweepTest, ::testing::ValuesIn(Scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
