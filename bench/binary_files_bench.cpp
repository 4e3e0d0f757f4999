// The host's binary-file service alone: 3,000,000 ReadFloat32 calls through the table, the way the
// point-file reader makes them, against one std::fread of the same file into a std::vector<float>.
// A third case makes the same number of calls to a function that only stores a constant: what one
// call per value costs on this machine before any work is done. Every case fills a fresh array.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/services/table.h"
#include "app/services/values.h"
#include "bench/against_baseline.h"

namespace {

constexpr int32_t PointCount = 1'000'000;
constexpr int64_t FileBytes = 4 + 12 * int64_t{PointCount};

struct Fixture {
    Fixture() {
        file = folder.File("points.ept");
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(&PointCount, sizeof PointCount, 1, out);
        std::vector<float> values(3 * std::size_t{PointCount});
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.5f;
        std::fwrite(values.data(), sizeof(float), values.size(), out);
        std::fclose(out);
    }
    ept_bench::ScratchFolder folder;
    std::string file;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The reader's loop: a point's first failed value skips the rest of that point.
template <class Read>
void ReadPoints(Read read, EptBinaryFile* file) {
    std::vector<EptPoint> points(PointCount);
    for (EptPoint& point : points) {
        if (!read(file, &point.x)) continue;
        if (!read(file, &point.y)) continue;
        read(file, &point.z);
    }
    benchmark::DoNotOptimize(points.data());
}

void ReadThroughTable() {
    const EptHostInterface& table = *app::HostInterface();
    EptPath* name = app::NewPath(Shared().file);
    EptBinaryFile* file = table.CreateBinaryFile();
    if (!table.OpenBinaryFile(file, name, EPT_FILE_READ, EPT_FILE_REPORT_ERRORS, EPT_BYTE_ORDER_LITTLE,
                              EPT_POINT_FILE_TYPE, EPT_POINT_FILE_CREATOR)) {
        std::abort();
    }
    int32_t count = 0;
    table.ReadInt32(file, &count);
    ReadPoints(table.ReadFloat32, file);
    table.FreeBinaryFile(file);
    app::DestroyPath(name);
}

[[gnu::noinline]] int32_t StoreOnly(EptBinaryFile*, float* out) {
    *out = 1.0f;
    return 1;
}
int32_t (*volatile storeOnly)(EptBinaryFile*, float*) = StoreOnly;

void CallsOnly() { ReadPoints(storeOnly, nullptr); }

void Fread() { ept_bench::ReadPointFileWithFread(Shared().file); }

void BM_ReadFloat32ThroughTable(benchmark::State& state) {
    ept_bench::AgainstBaseline(state, FileBytes, ReadThroughTable, Fread);
}
void BM_CallPerValueFloor(benchmark::State& state) {
    ept_bench::AgainstBaseline(state, FileBytes, CallsOnly, Fread);
}

BENCHMARK(BM_ReadFloat32ThroughTable)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallPerValueFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
