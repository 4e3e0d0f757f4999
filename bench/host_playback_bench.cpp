// `ept play` without --out, process start and loading left out: the host's playback routine prepares
// the scene once (an OBJ mesh and a track filled from a folder, as --cache does), then each iteration
// evaluates one frame further on, so that both of the track's slots take the next files. Its baseline
// is the module's own playback step on the same files, the track evaluated directly as in
// animation_bench; "ratio" is the host's time per step over the module's, its overhead per step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/jobs/fill_job.h"
#include "app/playback/playback.h"
#include "app/scene/scene_input.h"
#include "bench/track_playback.h"

namespace {

void BM_PlayStepAgainstTheModulesStep(benchmark::State& state) {
    constexpr int32_t PointCount = 100'000;
    constexpr int FrameCount = 16;
    ept_bench::Playback module(PointCount, FrameCount);
    const std::string folder = std::filesystem::path(module.File(0)).parent_path().string();
    ept_bench::ScratchFolder sceneFolder;
    const std::string scene = sceneFolder.File("cube.obj");
    ept_bench::WriteObj(scene, ept_bench::Frame(PointCount, 0));

    std::string error;
    EptDocument* document = app::LoadSceneInput(scene, error);
    app::Problems problems;
    if (!document || !app::jobs::FillTrack(document, {scene, folder, std::nullopt}, problems) ||
        !app::playback::Prepare(document, {}, problems)) {
        std::cerr << error << (problems.Empty() ? "" : app::KindName(problems.All().front().kind)) << "\n";
        std::abort();
    }
    app::playback::FrameSink nothing;
    int frame = 0;
    ept_bench::AgainstBaseline(
        state, 2 * (4 + 12 * int64_t{PointCount}),
        [&] {
            const double at = frame + 0.5;
            if (!app::playback::Evaluate(document, {at, at, 1}, nothing)) std::abort();
        },
        [&] {
            module.Evaluate(frame, 0.5f);
            frame = (frame + 1) % (FrameCount - 1);
        });
    // The last step of both evaluated the same frame: the same points, or the host played something else.
    if (!module.Holds(app::scene::Points(app::scene::Objects(document).front()))) std::abort();
    app::scene::FreeDocument(document);
}

BENCHMARK(BM_PlayStepAgainstTheModulesStep)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
