// Saved scenes against the files they were made of, as a person uses them: `ept` run as a child, its
// wall time and its peak resident memory read from wait4.
//
// BM_SceneAgainstItsObj: `ept scene` of a saved scene against `ept scene` of the OBJ file it was
// saved from, in the same iterations: a grid of 100,000 or 1,000,000 points as Blender 3.4 writes it
// (v, vn, vt with six decimals, quads as f v/vt/vn). Counters: ratio (the scene's time over the
// OBJ's), memory_ratio (the scene's peak over the OBJ's), and both peaks in kilobytes.
//
// BM_PlayToPc2AgainstDd: `ept play` of a saved scene of the 1,000,000-point grid over 32 frames of
// its point cache into one PC2 file, cache and PC2 on tmpfs (/dev/shm), against `dd` of the PC2's
// bytes into a new file beside it; the grid with its faces, and its points alone (one face), which
// shows what the faces cost a play that writes none. Counters: ratio (the whole run, module start and
// scene load included, over dd's), play_ratio (the time ept's summary gives for playing the frames,
// over dd's).
//
// BM_SceneOfManyKeys: a saved scene of one track of 125,000 to 1,000,000 keys loaded in this process,
// its keys in time order or in reverse, against the plain read of its bytes (one fread). Loading is
// n log n when the ratio and the time per key stay flat as the keys double.
//
// The children are spawned from this process, whose own peak a child's report includes (posix_spawn
// shares this process's memory until the exec): nothing here holds more than a few megabytes before
// the last benchmark, which loads its scenes in this process.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "bench/against_baseline.h"
#include "sources/main.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

struct ChildRun {
    double seconds = 0;
    long peakKilobytes = 0;
};

// Runs the program with these arguments, its output into `output` (thrown away when empty); a run
// that fails stops the benchmark.
ChildRun Run(std::string program, const std::vector<std::string>& arguments, const std::string& output = {}) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed (status %d)\n", program.c_str(), arguments.front().c_str(),
                     status);
        std::exit(1);
    }
    return {Seconds(Clock::now() - start), usage.ru_maxrss};
}

ChildRun RunEpt(const std::vector<std::string>& arguments, const std::string& output = {}) {
    return Run(EPT_PROGRAM_FILE, arguments, output);
}

void AppendLittle(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
}

// A fresh folder on tmpfs (/dev/shm), or in the temporary folder where there is none, removed with
// everything in it at the end.
class MemoryFolder {
public:
    MemoryFolder() {
        std::string pattern = std::filesystem::is_directory("/dev/shm")
                                  ? std::string("/dev/shm/ept-bench-XXXXXX")
                                  : (std::filesystem::temp_directory_path() / "ept-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
    }
    ~MemoryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    std::string File(const char* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

// A grid `side` points wide waving along y, as Blender 3.4's OBJ exporter writes it (with its faces,
// or with one alone), written a line at a time; and `frames` point files of its points moving (in
// `cacheFolder`, by default beside it), from which `ept fill` saves the scene.
class Grid {
public:
    explicit Grid(int side, int frames = 1, const std::string& cacheFolder = {}, bool faces = true)
        : cache_(cacheFolder.empty() ? File("cache") : cacheFolder) {
        std::FILE* out = std::fopen(File("grid.obj").c_str(), "wb");
        if (!out) std::abort();
        std::fprintf(out, "# Blender 3.4.1\n# www.blender.org\nmtllib grid.mtl\no Grid\n");
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                const double x = column * 0.01, z = row * 0.01;
                std::fprintf(out, "v %.6f %.6f %.6f\n", x, 0.25 * std::sin(3 * x + 2 * z), -z);
            }
        for (int i = 0; i < side * side; ++i) std::fprintf(out, "vn -0.0000 1.0000 -0.0000\n");
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
                std::fprintf(out, "vt %.6f %.6f\n", column / (side - 1.0), row / (side - 1.0));
        std::fprintf(out, "s 0\nusemtl Material\n");
        for (int row = 0; row + 1 < (faces ? side : 2); ++row)
            for (int column = 0; column + 1 < (faces ? side : 2); ++column) {
                const int a = row * side + column + 1, b = a + 1, c = a + side + 1, d = a + side;
                std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c, d, d,
                             d);
            }
        if (std::fclose(out) != 0) std::abort();

        std::filesystem::create_directories(cache_);
        for (int frame = 0; frame < frames; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "/grid_%04d.ept", frame);
            std::FILE* cache = std::fopen((cache_ + name).c_str(), "wb");
            std::string bytes;
            AppendLittle(bytes, static_cast<uint32_t>(side * side));
            for (int i = 0; i < side * side; ++i)
                for (int k = 0; k < 3; ++k)
                    AppendLittle(bytes, std::bit_cast<uint32_t>(float((i + frame) % 7)));
            if (!cache || std::fwrite(bytes.data(), 1, bytes.size(), cache) != bytes.size() ||
                std::fclose(cache) != 0)
                std::abort();
        }
        RunEpt({"fill", File("grid.obj"), cache_, "-o", File("grid.eptscene")});
    }

    std::string File(const char* name) const { return folder_.File(name); }

private:
    ept_bench::ScratchFolder folder_;
    std::string cache_;
};

void BM_SceneAgainstItsObj(benchmark::State& state) {
    const Grid grid(static_cast<int>(state.range(0)));
    double sceneSeconds = 0, objSeconds = 0;
    long scenePeak = 0, objPeak = 0;
    for (auto _ : state) {
        const ChildRun scene = RunEpt({"scene", grid.File("grid.eptscene")});
        const ChildRun obj = RunEpt({"scene", grid.File("grid.obj")});
        state.SetIterationTime(scene.seconds);
        sceneSeconds += scene.seconds;
        objSeconds += obj.seconds;
        scenePeak = std::max(scenePeak, scene.peakKilobytes);
        objPeak = std::max(objPeak, obj.peakKilobytes);
    }
    state.counters["ratio"] = sceneSeconds / objSeconds;
    state.counters["memory_ratio"] = static_cast<double>(scenePeak) / static_cast<double>(objPeak);
    state.counters["scene_peak_kb"] = static_cast<double>(scenePeak);
    state.counters["obj_peak_kb"] = static_cast<double>(objPeak);
    state.counters["scene_bytes"] =
        static_cast<double>(std::filesystem::file_size(grid.File("grid.eptscene")));
    state.counters["obj_bytes"] = static_cast<double>(std::filesystem::file_size(grid.File("grid.obj")));
}
BENCHMARK(BM_SceneAgainstItsObj)->Arg(316)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The seconds ept's summary gives for playing the frames ("played 32 frames in 301.2 ms, ..."); 0 when
// the summary says no time.
double PlayedSeconds(const std::string& summary) {
    std::ifstream in(summary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(" frames in ");
    if (at == std::string::npos) return 0;
    char unit[4] = {};
    double value = 0;
    if (std::sscanf(text.c_str() + at + 11, "%lf %3s", &value, unit) != 2) return 0;
    return std::string(unit).rfind("ms", 0) == 0 ? value / 1000 : value;
}

void BM_PlayToPc2AgainstDd(benchmark::State& state) {
    constexpr int Frames = 32;
    const MemoryFolder memory;
    const Grid grid(1000, Frames, memory.File("cache"), state.range(0) == 1);
    const std::string out = memory.File("played"), played = memory.File("played/Grid.pc2"),
                      copy = memory.File("copy.pc2"), summary = memory.File("summary.txt");
    double eptSeconds = 0, playSeconds = 0, ddSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        std::filesystem::remove(copy);
        const ChildRun play =
            RunEpt({"play", grid.File("grid.eptscene"), "--format", "pc2", "--out", out}, summary);
        const ChildRun dd = Run("/bin/dd", {"if=" + played, "of=" + copy, "bs=1M", "status=none"});
        state.SetIterationTime(play.seconds);
        eptSeconds += play.seconds;
        playSeconds += PlayedSeconds(summary);
        ddSeconds += dd.seconds;
    }
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(played));
    if (std::filesystem::file_size(copy) != static_cast<std::uintmax_t>(bytes)) std::abort();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["ratio"] = eptSeconds / ddSeconds;
    state.counters["play_ratio"] = playSeconds / ddSeconds;
    state.counters["dd_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * bytes) / ddSeconds);
}
BENCHMARK(BM_PlayToPc2AgainstDd)
    ->ArgName("faces")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The module started in this process, as the host starts it, so that its node types make the keys.
class StartedModule {
public:
    StartedModule() {
        ept_bench::BindFreshHost();
        if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(app::HostInterface()), 0,
                        EPT_MODULE_FILE) != 1 ||
            module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr) != 1 ||
            module_main(EPT_ACTION_REGISTER, 0, 0, nullptr) != 1)
            std::abort();
    }
    ~StartedModule() {
        app::scene::ResetScene();
        app::registry::DestroyCommandObjects();
        module_main(EPT_ACTION_END, 0, 0, nullptr);
    }
};

// A saved scene of one mesh whose track has `keys` keys one frame apart, in the file in time order
// or in reverse; written a key at a time.
void WriteKeysScene(const std::string& file, int64_t keys, bool reversed) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    const int plugin = app::PointCacheId;
    std::fprintf(
        out,
        "{\"format\": \"ept scene\", \"version\": 2, \"frameRate\": 30, \"activeObject\": 0, "
        "\"objects\": [{\"name\": \"Walker\", \"type\": 5100, \"pointCount\": 0, \"points\": \"\", "
        "\"faceCount\": 0, \"faces\": {\"cornerCounts\": \"\", \"corners\": \"\"}, \"tracks\": "
        "[{\"plugin\": %d, \"sequences\": [{\"plugin\": %d, \"start\": [0, 30], \"end\": [%lld, 30], "
        "\"insertFlags\": 1, \"parameters\": {\"1000\": \"cache\"}, \"keys\": [",
        plugin, plugin, static_cast<long long>(keys - 1));
    for (int64_t i = 0; i < keys; ++i) {
        const long long frame = reversed ? keys - 1 - i : i;
        std::fprintf(
            out, "%s{\"plugin\": %d, \"time\": [%lld, 30], \"parameters\": {\"1000\": \"walk_%07lld.ept\"}}",
            i == 0 ? "" : ", ", plugin, frame, frame);
    }
    std::fprintf(out, "]}]}], \"children\": []}]}\n");
    if (std::fclose(out) != 0) std::abort();
}

void ReadBytes(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) std::abort();
    std::string contents(std::filesystem::file_size(file), '\0');
    if (std::fread(contents.data(), 1, contents.size(), in) != contents.size()) std::abort();
    std::fclose(in);
    benchmark::DoNotOptimize(contents.data());
}

void BM_SceneOfManyKeys(benchmark::State& state) {
    static const StartedModule module;
    const ept_bench::ScratchFolder folder;
    const std::string file = folder.File("keys.eptscene");
    const int64_t keys = state.range(0);
    WriteKeysScene(file, keys, state.range(1) == 1);
    ept_bench::AgainstBaseline(
        state, static_cast<int64_t>(std::filesystem::file_size(file)),
        [&] {
            std::string error;
            EptDocument* document = app::LoadScene(file, error);
            if (!document) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::abort();
            }
            app::scene::FreeDocument(document);
        },
        [&] { ReadBytes(file); });
    state.counters["ns_per_key"] =
        benchmark::Counter(static_cast<double>(keys) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(state.range(1) == 1 ? "reversed" : "in order");
}
BENCHMARK(BM_SceneOfManyKeys)
    ->ArgsProduct({{125'000, 250'000, 500'000, 1'000'000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
