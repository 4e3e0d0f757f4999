// The folder converter on 24 OBJ frames of 100,000 points each (a grid, its triangles among them),
// run as ept convert runs it: the dialog's fields typed, its run button pressed. The baseline is
// tinyobjloader's whole-file reader (LoadObj) reading the same 24 files alone, in the same
// iterations; "ratio" is converter time over baseline time.
// Then `ept convert`'s job on every core, with the next files read ahead, against the same job on one
// and against reading the files' bytes, in the same iterations: on 48 frames of 100,000 and of 1,000,000.
#include <fcntl.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/jobs/convert_job.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "app/services/dialogs.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "bench/against_baseline.h"
#include "host/host.h"
#include "sources/main.h"

namespace {

constexpr int FileCount = 24;
constexpr int GridSide = 316;  // 316 x 316 = 99,856 points, and their ~200,000 triangles
constexpr int PointsPerFile = GridSide * GridSide;

// The frames of a wave running over a grid of side x side points, one file each.
void WriteFrame(const std::string& file, int frame, int side = GridSide) {
    std::ofstream out(file);
    out << "o Wave\n";
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            out << "v " << column * 0.01f << " " << row * 0.01f << " " << 0.1f * ((row + column + frame) % 17)
                << "\n";
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const int corner = row * side + column + 1;  // OBJ counts from 1
            out << "f " << corner << " " << corner + 1 << " " << corner + side << "\n";
            out << "f " << corner + 1 << " " << corner + side + 1 << " " << corner + side << "\n";
        }
}

// One host with the module's code started and registered as ept has it, and the frames on disk.
class Scenario {
public:
    Scenario() {
        ept_bench::BindFreshHost();
        // The module finds its res/ folder beside the file it is told it was loaded from.
        const std::string modulePath =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ept_module.so").string();
        if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(app::HostInterface()), 0,
                        modulePath.c_str()) != 1 ||
            module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr) != 1 ||
            module_main(EPT_ACTION_REGISTER, 0, 0, nullptr) != 1)
            std::abort();
        std::filesystem::create_directories(Source());
        for (int i = 0; i < FileCount; ++i) {
            files_.push_back(Source() + "/frame_" + std::to_string(1000 + i) + ".obj");
            WriteFrame(files_.back(), i);
        }
    }

    std::string Source() const { return folder_.File("frames"); }
    std::string Target() const { return folder_.File("cache"); }
    const std::vector<std::string>& Files() const { return files_; }

private:
    ept_bench::ScratchFolder folder_;
    std::vector<std::string> files_;
};

Scenario& Shared() {
    static Scenario scenario;
    return scenario;
}

void ConvertFolder() {
    if (!app::registry::RunCommand(app::ConverterCommandId, nullptr)) std::abort();
    EptDialog* dialog = app::dialogs::OpenDialogOf(app::ConverterCommandId);
    if (!dialog) std::abort();
    app::dialogs::Type(dialog, app::ConverterSourceField, Shared().Source());
    app::dialogs::Type(dialog, app::ConverterTargetField, Shared().Target());
    app::dialogs::Press(dialog, app::ConverterRunButton);
}

void LoadEveryFileWithLoadObj() {
    for (const std::string& file : Shared().Files()) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warnings, errors;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, file.c_str())) std::abort();
        if (attrib.vertices.size() != 3 * std::size_t{PointsPerFile}) std::abort();
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
}

void BM_ConvertFolder(benchmark::State& state) {
    int64_t bytes = 0;
    for (const std::string& file : Shared().Files())
        bytes += static_cast<int64_t>(std::filesystem::file_size(file));
    std::filesystem::create_directories(Shared().Target());
    ept_bench::AgainstBaseline(state, bytes, ConvertFolder, LoadEveryFileWithLoadObj);
    if (std::filesystem::file_size(Shared().Target() + "/frame_1000.ept") != 4 + 12 * uint64_t{PointsPerFile})
        std::abort();
}

// Where the converter's time goes: the host's loading of the same files as documents, alone.
void LoadEveryFileAsDocument() {
    for (const std::string& file : Shared().Files()) {
        EptDocument* document = app::LoadObjDocument(file);
        if (!document) std::abort();
        app::scene::FreeDocument(document);
    }
}

void BM_LoadDocuments(benchmark::State& state) {
    int64_t bytes = 0;
    for (const std::string& file : Shared().Files())
        bytes += static_cast<int64_t>(std::filesystem::file_size(file));
    ept_bench::AgainstBaseline(state, bytes, LoadEveryFileAsDocument, LoadEveryFileWithLoadObj);
}

// Frames of side x side points in a folder of their own.
class Frames {
public:
    Frames(int count, int side) {
        Shared();  // the host and the module, started once
        std::filesystem::create_directories(Source());
        for (int i = 0; i < count; ++i) {
            files_.push_back(Source() + "/frame_" + std::to_string(1000 + i) + ".obj");
            WriteFrame(files_.back(), i, side);
            bytes_ += static_cast<int64_t>(std::filesystem::file_size(files_.back()));
        }
    }
    std::string Source() const { return folder_.File("frames"); }
    std::string Target() const { return folder_.File("cache"); }
    const std::vector<std::string>& Files() const { return files_; }
    int64_t Bytes() const { return bytes_; }

private:
    ept_bench::ScratchFolder folder_;
    std::vector<std::string> files_;
    int64_t bytes_ = 0;
};

void ConvertWithJobs(const Frames& frames, std::size_t jobs) {
    app::Problems problems;
    if (!app::jobs::Convert(frames.Source(), frames.Target(), problems, jobs).whole || !problems.Whole())
        std::abort();
}

// The files' bytes read in order, one after the other, as the converter's own reads take them.
void ReadTheBytes(const Frames& frames) {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (const std::string& file : frames.Files()) {
        const int descriptor = ::open(file.c_str(), O_RDONLY);
        if (descriptor < 0) std::abort();
        while (::read(descriptor, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
        ::close(descriptor);
    }
}

// `ept convert` on every core against one job and against reading the bytes, back to back in every
// iteration. Counters: one_job_ratio and reading_ratio (time over each baseline's time), and each
// baseline's bytes per second.
void BM_ConvertOnEveryCore(benchmark::State& state) {
    static const Frames hundredThousands(48, 316);
    static const Frames millions(48, 1000);
    const Frames& frames = state.range(0) == 1000 ? millions : hundredThousands;
    const std::size_t cores = app::jobs::DefaultConvertJobs();
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double everyCore = 0, oneJob = 0, reading = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ConvertWithJobs(frames, cores);
        const auto converted = Clock::now();
        ConvertWithJobs(frames, 1);
        const auto convertedOnOne = Clock::now();
        ReadTheBytes(frames);
        const auto read = Clock::now();
        state.SetIterationTime(seconds(converted - start));
        everyCore += seconds(converted - start);
        oneJob += seconds(convertedOnOne - converted);
        reading += seconds(read - convertedOnOne);
    }
    const double bytes = static_cast<double>(state.iterations() * frames.Bytes());
    state.SetBytesProcessed(state.iterations() * frames.Bytes());
    state.counters["jobs"] = static_cast<double>(cores);
    state.counters["one_job_ratio"] = everyCore / oneJob;
    state.counters["reading_ratio"] = everyCore / reading;
    state.counters["one_job_bytes_per_second"] = benchmark::Counter(bytes / oneJob);
    state.counters["reading_bytes_per_second"] = benchmark::Counter(bytes / reading);
}

BENCHMARK(BM_ConvertFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// 48 frames each: the first file's read, which nothing overlaps, is a small part of the run.
BENCHMARK(BM_ConvertOnEveryCore)
    ->ArgName("side")
    ->Arg(316)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ConvertOnEveryCore)
    ->ArgName("side")
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
