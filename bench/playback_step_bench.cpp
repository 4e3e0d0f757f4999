// A playback step as the host's animation makes it (the keys around the time looked up, then the
// track's evaluation), at 10k, 100k and 1M points, each against its plain baseline in the same
// iterations; "ratio" is step time over baseline time.
//   WholeFrameStep: time moves on one frame, so the pair of keys moves on by one. Baseline: one point
//     file read with fread into a fresh array, and one blend: the file that is new (a copy, which the
//     step has not just read), and the arithmetic.
//   HalfFrameStep: time moves half a frame within the same pair. Baseline: the blend alone. The other
//     half steps, which cross a key, are whole-frame steps in cost and are made outside the timing.
//   StepAtManyKeys: whole-frame steps of 10k points on a track of 1,000 keys against the same steps
//     on a track of 48 keys of copies of the same files; "ratio" near 1 means the step does not grow
//     with keys.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/track_playback.h"

namespace {

using Clock = std::chrono::steady_clock;
using ept_bench::Frame;
using ept_bench::PlainBlend;
using ept_bench::Playback;

constexpr int FrameCount = 16;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Like AgainstBaseline, with a setup before each iteration that is not timed.
template <class Setup, class Case, class Baseline>
void Timed(benchmark::State& state, int64_t bytes, Setup setup, Case run, Baseline baseline) {
    double caseSeconds = 0, baselineSeconds = 0;
    for (auto _ : state) {
        setup();
        const Clock::time_point start = Clock::now();
        run();
        const Clock::time_point between = Clock::now();
        baseline();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(Seconds(between - start));
        caseSeconds += Seconds(between - start);
        baselineSeconds += Seconds(end - between);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["ratio"] = caseSeconds / baselineSeconds;
    state.counters["baseline_ms"] = 1e3 * baselineSeconds / static_cast<double>(state.iterations());
}

std::vector<EptPoint> ReadWithFread(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    int32_t count = 0;
    if (!in || std::fread(&count, sizeof count, 1, in) != 1) std::abort();
    std::vector<EptPoint> points(static_cast<std::size_t>(count));
    if (std::fread(points.data(), sizeof(EptPoint), points.size(), in) != points.size()) std::abort();
    std::fclose(in);
    return points;
}

void BM_WholeFrameStep(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    Playback playback(points, FrameCount);
    // The baseline reads copies, not the file the step has just brought into the caches.
    ept_bench::ScratchFolder copies;
    std::vector<std::string> copied;
    for (int f = 0; f < FrameCount; ++f) {
        copied.push_back(copies.File(("frame_" + std::to_string(f) + ".ept").c_str()));
        std::filesystem::copy_file(playback.File(f), copied.back());
    }
    const std::vector<EptPoint> kept = Frame(points, 0);
    std::vector<EptPoint> out(static_cast<std::size_t>(points));
    int frame = 0;
    playback.HostEvaluate(0, frame);
    Timed(
        state, 4 + 12 * int64_t{points},
        [&] {
            // Back to the start outside the timing: that step reads both files.
            if (++frame + 1 < FrameCount) return;
            frame = 0;
            playback.HostEvaluate(0, frame++);
        },
        [&] { playback.HostEvaluate(0, frame); },
        [&] {
            const std::vector<EptPoint> fresh = ReadWithFread(copied[frame + 1]);
            PlainBlend(kept, fresh, 0.0f, out);
        });
    if (!playback.Holds(Frame(points, frame))) std::abort();
}

void BM_HalfFrameStep(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    Playback playback(points, FrameCount);
    const std::vector<EptPoint> a = Frame(points, 0), b = Frame(points, 1);
    std::vector<EptPoint> out(static_cast<std::size_t>(points));
    int frame = -1;
    Timed(
        state, 3 * 3 * 4 * int64_t{points},
        [&] {
            frame = (frame + 1) % (FrameCount - 1);
            playback.HostEvaluate(0, frame);
        },
        [&] { playback.HostEvaluate(0, frame + 0.5); }, [&] { PlainBlend(a, b, 0.5f, out); });
}

void BM_StepAtManyKeys(benchmark::State& state) {
    constexpr int32_t Points = 10'000;
    constexpr int ManyKeys = 1'000;
    constexpr int FewKeys = 48;
    Playback playback(Points, ManyKeys, FewKeys);
    int frame = 0;
    playback.HostEvaluate(0, frame);
    playback.HostEvaluate(1, frame);
    Timed(
        state, 4 + 12 * int64_t{Points},
        [&] {
            if (++frame + 1 < FewKeys) return;
            frame = 0;
            playback.HostEvaluate(0, frame);
            playback.HostEvaluate(1, frame++);
        },
        [&] { playback.HostEvaluate(0, frame); }, [&] { playback.HostEvaluate(1, frame); });
}

BENCHMARK(BM_WholeFrameStep)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfFrameStep)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAtManyKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
