// Point-cache playback: the track's evaluation as the host calls it, against plain loops doing the
// same arithmetic on the same points. Each case times its baseline within the same iterations and
// reports case time / baseline time as "ratio".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bench/track_playback.h"

namespace {

using ept_bench::Frame;
using ept_bench::PlainBlend;
using ept_bench::Playback;

// The same two keys, a new x each time: the slots hold their files, so only the blend runs.
void BM_BlendOfACacheHit(benchmark::State& state) {
    constexpr int32_t PointCount = 1'000'000;
    Playback playback(PointCount, 2);
    const std::vector<EptPoint> a = Frame(PointCount, 0), b = Frame(PointCount, 1);
    std::vector<EptPoint> out(PointCount);
    playback.Evaluate(0, 0.5f);  // fills the slots
    PlainBlend(a, b, 0.5f, out);
    if (!playback.Holds(out)) std::abort();

    int step = 0;
    ept_bench::AgainstBaseline(
        state, int64_t{PointCount} * 3 * 3 * sizeof(float),
        [&] { playback.Evaluate(0, 0.001f * static_cast<float>(step % 1000)); },
        [&] { PlainBlend(a, b, 0.001f * static_cast<float>(step++ % 1000), out); });
}

// Time moves one frame on: both slots take the next files, two reads and one blend.
void BM_PlaybackStep(benchmark::State& state) {
    constexpr int32_t PointCount = 100'000;
    constexpr int FrameCount = 16;
    Playback playback(PointCount, FrameCount);
    std::vector<EptPoint> out(PointCount);
    int frame = 0;
    const auto readBoth = [&](int first, std::vector<EptPoint>& a, std::vector<EptPoint>& b) {
        for (auto [name, into] : {std::pair{first, &a}, std::pair{first + 1, &b}}) {
            std::FILE* in = std::fopen(playback.File(name).c_str(), "rb");
            int32_t count = 0;
            if (!in || std::fread(&count, sizeof count, 1, in) != 1) std::abort();
            into->assign(count, EptPoint{});
            if (std::fread(into->data(), sizeof(EptPoint), into->size(), in) != into->size()) std::abort();
            std::fclose(in);
        }
    };
    ept_bench::AgainstBaseline(
        state, 2 * (4 + 12 * int64_t{PointCount}), [&] { playback.Evaluate(frame, 0.5f); },
        [&] {
            std::vector<EptPoint> a, b;
            readBoth(frame, a, b);
            PlainBlend(a, b, 0.5f, out);
            frame = (frame + 1) % (FrameCount - 1);
        });
    if (!playback.Holds(out)) std::abort();
}

BENCHMARK(BM_BlendOfACacheHit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackStep)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
