// `ept play`'s memory over a long playback: the real program run as a child on a small mesh, for 10
// frames and for 1,000, its peak resident memory read from wait4 when it ends. Playback holds two
// point files and the mesh whatever the length, so the two peaks should lie within a megabyte of each
// other. Counters: the peaks of both runs and their difference, in kilobytes; the time is the
// 1,000-frame run's. The same for `ept import` of a PC2 and an MDD cache of 10 and of 1,000 samples
// of the same mesh: it holds one sample at a time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/against_baseline.h"

extern char** environ;

namespace {

constexpr int32_t PointCount = 2'500;  // a 50 x 50 grid
constexpr int CacheFrames = 1'001;

void AppendLE(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
}

// A grid that waves along z, one point file per frame, and its first frame as the scene.
class SmallCache {
public:
    SmallCache() {
        std::ofstream obj(folder_.File("grid.obj"), std::ios::binary);
        obj << "o Grid\n";
        for (int32_t i = 0; i < PointCount; ++i) obj << "v " << i % 50 << ' ' << i / 50 << " 0\n";
        for (int row = 0; row + 1 < 50; ++row)
            for (int column = 0; column + 1 < 50; ++column) {
                const int corner = row * 50 + column + 1;
                obj << "f " << corner << ' ' << corner + 1 << ' ' << corner + 51 << ' ' << corner + 50
                    << '\n';
            }
        std::filesystem::create_directory(folder_.File("cache"));
        for (int frame = 0; frame < CacheFrames; ++frame) {
            std::string bytes;
            AppendLE(bytes, PointCount);
            for (int32_t i = 0; i < PointCount; ++i) {
                const float z = 0.01f * static_cast<float>((i + frame) % 100);
                for (float value : {float(i % 50), float(i / 50), z})
                    AppendLE(bytes, std::bit_cast<uint32_t>(value));
            }
            std::ofstream(folder_.File(("cache/grid_" + std::to_string(frame) + ".ept").c_str()),
                          std::ios::binary)
                << bytes;
        }
    }

    std::string File(const char* name) const { return folder_.File(name); }

private:
    ept_bench::ScratchFolder folder_;
};

// Runs ept with these arguments, its output thrown away; answers its peak resident memory in
// kilobytes. A run that fails stops the benchmark.
long PeakKilobytesOf(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = EPT_PROGRAM_FILE;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program.c_str(), status);
        std::exit(1);
    }
    return usage.ru_maxrss;
}

// state.range(0): 0 without --out, 1 with --out as OBJ frames, 2 as one PC2 file.
void BM_PlayPeakMemory(benchmark::State& state) {
    static const SmallCache cache;
    const auto run = [&](int frames) {
        std::vector<std::string> arguments{"play",     cache.File("grid.obj"),
                                           "--cache",  cache.File("cache"),
                                           "--frames", "0:" + std::to_string(frames - 1)};
        const std::string out = cache.File(("out_" + std::to_string(frames)).c_str());
        if (state.range(0) == 1) arguments.insert(arguments.end(), {"--out", out, "--format", "obj"});
        if (state.range(0) == 2) arguments.insert(arguments.end(), {"--out", out, "--format", "pc2"});
        return PeakKilobytesOf(arguments);
    };
    long shortPeak = 0, longPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shortPeak = std::max(shortPeak, run(10));
        state.ResumeTiming();
        longPeak = std::max(longPeak, run(1'000));
    }
    state.counters["peak_kb_10_frames"] = static_cast<double>(shortPeak);
    state.counters["peak_kb_1000_frames"] = static_cast<double>(longPeak);
    state.counters["growth_kb"] = static_cast<double>(longPeak - shortPeak);
    state.SetLabel(state.range(0) == 0 ? "no --out" : state.range(0) == 1 ? "--out obj" : "--out pc2");
}

// A PC2 or MDD cache of the grid's points waving, `samples` samples long, written a sample at a time:
// the peak a child reports includes this process's own (wait4 counts what the program it replaced
// had), so nothing here may grow with the cache.
void WriteCache(const std::string& file, bool mdd, int samples) {
    std::ofstream out(file, std::ios::binary);
    std::string bytes;
    const auto put = [&](uint32_t value) {
        if (!mdd) return AppendLE(bytes, value);
        for (int i = 3; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i));
    };
    if (mdd) {
        put(static_cast<uint32_t>(samples));
        put(PointCount);
        for (int s = 0; s < samples; ++s) put(std::bit_cast<uint32_t>(static_cast<float>(s) / 30.0f));
    } else {
        bytes.assign("POINTCACHE2\0", 12);
        for (uint32_t value :
             {1u, uint32_t(PointCount), 0u, std::bit_cast<uint32_t>(1.0f), uint32_t(samples)})
            put(value);
    }
    for (int s = 0; s < samples; ++s) {
        for (int32_t i = 0; i < PointCount; ++i)
            for (float value : {float(i % 50), float(i / 50), 0.01f * static_cast<float>((i + s) % 100)})
                put(std::bit_cast<uint32_t>(value));
        out << bytes;
        bytes.clear();
    }
    if (!out) std::abort();
}

void BM_ImportPeakMemory(benchmark::State& state) {
    const bool mdd = state.range(0) == 1;
    const ept_bench::ScratchFolder folder;
    const auto cacheOf = [&](int samples) {
        const std::string file =
            folder.File(("cache_" + std::to_string(samples) + (mdd ? ".mdd" : ".pc2")).c_str());
        WriteCache(file, mdd, samples);
        return file;
    };
    const std::string shortCache = cacheOf(10), longCache = cacheOf(1'000);
    const auto run = [&](const std::string& cache, const char* into) {
        return PeakKilobytesOf({"import", cache, folder.File(into)});
    };
    long shortPeak = 0, longPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shortPeak = std::max(shortPeak, run(shortCache, "short"));
        state.ResumeTiming();
        longPeak = std::max(longPeak, run(longCache, "long"));
    }
    state.counters["peak_kb_10_samples"] = static_cast<double>(shortPeak);
    state.counters["peak_kb_1000_samples"] = static_cast<double>(longPeak);
    state.counters["growth_kb"] = static_cast<double>(longPeak - shortPeak);
    state.SetLabel(mdd ? "mdd" : "pc2");
}

BENCHMARK(BM_ImportPeakMemory)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayPeakMemory)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
