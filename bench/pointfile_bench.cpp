// Point files of 1,000,000 points: the module's reader and writer, driven through the host's table,
// against plain stdio moving the same bytes (a write: fwrite to a file of its own, then a rename over
// the target, as the host replaces a file). Each module case also times its baseline within the
// same iterations and reports module time / baseline time as "ratio". The main cases use the table's
// block calls (all the coordinates in one call); the OneCallPerValue cases run the same reader and
// writer under a table of version 7500, which has none, for comparison.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scene/scene.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "bench/against_baseline.h"
#include "host/host.h"
#include "host/path.h"
#include "sources/pointfile.h"

namespace {

constexpr int32_t PointCount = 1'000'000;
constexpr int64_t FileBytes = 4 + 12 * int64_t{PointCount};

// One host with one mesh, and a folder of its own for the files, for the whole run.
class Scenario {
public:
    Scenario() {
        ept_bench::BindFreshHost();

        std::vector<EptPoint> points(PointCount);
        for (int32_t i = 0; i < PointCount; ++i) points[i] = {i * 0.5f, -i * 0.25f, i * 0.125f + 1.0f};
        EptDocument* document = app::scene::CreateDocument();
        mesh_ = app::scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Cube", std::move(points));
    }

    EptObject* Mesh() const { return mesh_; }
    const std::vector<EptPoint>& Points() const { return app::scene::Points(mesh_); }
    std::string File(const char* name) const { return folder_.File(name); }

private:
    ept_bench::ScratchFolder folder_;
    EptObject* mesh_ = nullptr;
};

Scenario& Shared() {
    static Scenario scenario;
    return scenario;
}

host::Path ModulePath(const std::string& name) { return host::Path(host::Text(name.c_str())); }

void ReadModule(const host::Path& file) {
    ept::Stack<ept::Point> points;
    ept::ReadPointFile(file, points);
    benchmark::DoNotOptimize(points.elements);
    if (points.count != PointCount) std::abort();
}

void WriteModule(const host::Path& file) { ept::WritePointFile(Shared().Mesh(), file); }

// The bytes written under a name of their own and then renamed over the file, as the host replaces a
// file: stdio's write and the rename, nothing else.
void WriteBaseline(const std::string& file) {
    const std::vector<EptPoint>& points = Shared().Points();
    const int32_t count = static_cast<int32_t>(points.size());
    const std::string partial = file + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(&count, sizeof count, 1, out);
    std::fwrite(points.data(), sizeof(EptPoint), points.size(), out);
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), file.c_str()) != 0) std::abort();
}

void BM_ReadPointFile(benchmark::State& state) {
    const std::string name = Shared().File("read.ept");
    const host::Path file = ModulePath(name);
    WriteModule(file);
    ept_bench::AgainstBaseline(
        state, FileBytes, [&] { ReadModule(file); }, [&] { ept_bench::ReadPointFileWithFread(name); });
}

void BM_FreadBaseline(benchmark::State& state) {
    const std::string name = Shared().File("read.ept");
    WriteModule(ModulePath(name));
    for (auto _ : state) ept_bench::ReadPointFileWithFread(name);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_WritePointFile(benchmark::State& state) {
    const host::Path file = ModulePath(Shared().File("module.ept"));
    const std::string baselineName = Shared().File("baseline.ept");
    ept_bench::AgainstBaseline(
        state, FileBytes, [&] { WriteModule(file); }, [&] { WriteBaseline(baselineName); });
}

void BM_FwriteBaseline(benchmark::State& state) {
    const std::string name = Shared().File("baseline.ept");
    for (auto _ : state) WriteBaseline(name);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

// A host of version 7500, bound for the duration of one case.
class PerValueHost {
public:
    PerValueHost() : table_(*app::HostInterface()) {
        table_.version = 7500;
        table_.ReadFloat32Array = nullptr;
        table_.WriteFloat32Array = nullptr;
        Shared();  // the scenario binds the host's own table when it is made
        host::BindInterface(&table_);
    }
    ~PerValueHost() { host::BindInterface(app::HostInterface()); }
    PerValueHost(const PerValueHost&) = delete;
    PerValueHost& operator=(const PerValueHost&) = delete;

private:
    EptHostInterface table_;
};

void BM_ReadPointFileOneCallPerValue(benchmark::State& state) {
    const PerValueHost host;
    BM_ReadPointFile(state);
}

void BM_WritePointFileOneCallPerValue(benchmark::State& state) {
    const PerValueHost host;
    BM_WritePointFile(state);
}

BENCHMARK(BM_ReadPointFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePointFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPointFileOneCallPerValue)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePointFileOneCallPerValue)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
