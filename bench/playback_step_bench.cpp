// A playback step as the host's animation makes it (the keys around the time looked up, then the
// track's evaluation), at 10k, 100k and 1M points, each against the least work that step can be in
// the same iterations; "ratio" is step time over that limit's time.
//   WholeFrameStep: time moves on one frame, so the pair of keys moves on by one. Limit: one point
//     file read (open, count, every coordinate into a kept buffer, close) and one copy of the points
//     the frame shows: the file that is new is needed for the next frame, the one shown is held.
//   BackwardFrameStep: the same, frame after frame towards the start.
//   HalfFrameStep: time moves half a frame a step, so every second step crosses a key. Limit: at a
//     crossing the whole step's read and copy, between keys the blend of the two held files.
//   StepAtManyKeys: whole-frame steps of 10k points on a track of 1,000 keys against the same steps
//     on a track of 48 keys of copies of the same files; "ratio" near 1 means the step does not grow
//     with keys.
// The limits read copies of the files, so that no limit reads a file the step has just brought in.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The least a player does with point files it keeps: copies of the track's files, each read into a
// buffer kept from frame to frame, and the points shown copied or blended from those buffers.
class PlainPlayer {
public:
    explicit PlainPlayer(const Playback& playback)
        : points_(playback.PointCount()), out_(static_cast<std::size_t>(points_)) {
        for (int f = 0; f < playback.Frames(); ++f) {
            files_.push_back(copies_.File(("frame_" + std::to_string(f) + ".ept").c_str()));
            std::filesystem::copy_file(playback.File(f), files_.back());
        }
        for (std::vector<EptPoint>& buffer : buffers_) buffer.resize(static_cast<std::size_t>(points_));
    }

    // Frame's file into the buffer for its parity.
    void Read(int frame) {
        std::FILE* in = std::fopen(files_[frame].c_str(), "rb");
        int32_t count = 0;
        if (!in || std::fread(&count, sizeof count, 1, in) != 1 || count != points_) std::abort();
        std::vector<EptPoint>& into = buffers_[frame % 2];
        if (std::fread(into.data(), sizeof(EptPoint), into.size(), in) != into.size()) std::abort();
        std::fclose(in);
    }
    void Show(int frame) {
        std::memcpy(out_.data(), buffers_[frame % 2].data(), out_.size() * sizeof(EptPoint));
        benchmark::DoNotOptimize(out_.data());
    }
    // The frame between frame and frame + 1, both read.
    void Blend(int frame, float x) { PlainBlend(buffers_[frame % 2], buffers_[(frame + 1) % 2], x, out_); }

private:
    int32_t points_;
    ept_bench::ScratchFolder copies_;
    std::vector<std::string> files_;
    std::vector<EptPoint> buffers_[2];
    std::vector<EptPoint> out_;
};

void BM_WholeFrameStep(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    Playback playback(points, FrameCount);
    PlainPlayer plain(playback);
    int frame = 0;
    const auto start = [&] {
        frame = 0;
        playback.HostEvaluate(0, frame);
        plain.Read(0);
        plain.Read(1);
    };
    start();
    Timed(
        state, 4 + 12 * int64_t{points},
        [&] {
            // Back to the start outside the timing: that step reads both files.
            if (++frame + 1 < FrameCount) return;
            start();
            ++frame;
        },
        [&] { playback.HostEvaluate(0, frame); },
        [&] {
            plain.Read(frame + 1);
            plain.Show(frame);
        });
    if (!playback.Holds(Frame(points, frame))) std::abort();
}

void BM_BackwardFrameStep(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    Playback playback(points, FrameCount);
    PlainPlayer plain(playback);
    constexpr int Last = FrameCount - 2;  // the last frame with a key after it
    int frame = Last;
    const auto start = [&] {
        frame = Last;
        playback.HostEvaluate(0, frame);
        plain.Read(Last);
        plain.Read(Last + 1);
    };
    start();
    Timed(
        state, 4 + 12 * int64_t{points},
        [&] {
            if (--frame >= 0) return;
            start();
            --frame;
        },
        [&] { playback.HostEvaluate(0, frame); },
        [&] {
            plain.Read(frame);
            plain.Show(frame);
        });
    if (!playback.Holds(Frame(points, frame))) std::abort();
}

void BM_HalfFrameStep(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    Playback playback(points, FrameCount);
    PlainPlayer plain(playback);
    int step = 0;  // time is step / 2 frames
    const auto start = [&] {
        step = 0;
        playback.HostEvaluate(0, 0);
        plain.Read(0);
        plain.Read(1);
    };
    start();
    Timed(
        state, 4 + 12 * int64_t{points},
        [&] {
            if (++step + 2 < 2 * FrameCount) return;
            start();
            ++step;
        },
        [&] { playback.HostEvaluate(0, 0.5 * step); },
        [&] {
            const int frame = step / 2;
            if (step % 2 == 0) {
                plain.Read(frame + 1);
                plain.Show(frame);
            } else {
                plain.Blend(frame, 0.5f);
            }
        });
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

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WholeFrameStep)->Apply(Sizes);
BENCHMARK(BM_BackwardFrameStep)->Apply(Sizes);
BENCHMARK(BM_HalfFrameStep)->Apply(Sizes);
BENCHMARK(BM_StepAtManyKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
