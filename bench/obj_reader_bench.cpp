// The host's OBJ reader on one core, on one frame of a wave over a grid of 100,000 or 1,000,000
// points with its two triangles per cell, written as exporters write them ("v %.6f %.6f %.6f").
// Every iteration reads the same file four ways back to back, so all see the same machine state:
// its bytes alone (one fread), tinyobjloader's whole-file reader (LoadObj), the host's reader
// (ReadObj: the bytes, then the plain data), and the host's document load (LoadObjDocument: the
// reader, then the scene's objects and faces). The counters, from the median times:
//   over_tinyobjloader   LoadObj time over ReadObj time: how many times faster the reader is
//   over_bytes           ReadObj time over fread time: what reading costs beyond the bytes
//   document_over_reader LoadObjDocument time over ReadObj time: what the scene adds
#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/formats/obj_reader.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "bench/against_baseline.h"

namespace {

// The frame of a grid `side` points wide, as one OBJ file; its size in bytes.
int64_t WriteFrame(const std::string& file, int side) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    std::fprintf(out, "# a wave over a grid\no Wave\n");
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const double x = column * 0.01, y = row * 0.01;
            std::fprintf(out, "v %.6f %.6f %.6f\n", x, y, 0.25 * std::sin(3.0 * x + 2.0 * y));
        }
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const int corner = row * side + column + 1;  // OBJ counts from 1
            std::fprintf(out, "f %d %d %d\nf %d %d %d\n", corner, corner + 1, corner + side, corner + 1,
                         corner + side + 1, corner + side);
        }
    const long size = std::ftell(out);
    if (std::fclose(out) != 0) std::abort();
    return size;
}

// The plain baseline: the file's bytes in one std::fread into a string of its size.
void ReadBytes(const std::string& file, int64_t size) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) std::abort();
    std::string contents(static_cast<std::size_t>(size), '\0');
    if (std::fread(contents.data(), 1, contents.size(), in) != contents.size()) std::abort();
    std::fclose(in);
    benchmark::DoNotOptimize(contents.data());
}

void ReadWithLoadObj(const std::string& file, std::size_t points) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, errors;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, file.c_str())) std::abort();
    if (attrib.vertices.size() != 3 * points) std::abort();
    benchmark::DoNotOptimize(attrib.vertices.data());
}

void ReadWithReader(const std::string& file, std::size_t points) {
    app::ObjData data;
    std::string error;
    if (!app::ReadObj(file, data, error) || data.objects.size() != 1 ||
        data.objects[0].points.size() != points)
        std::abort();
    benchmark::DoNotOptimize(data.objects[0].points.data());
}

void LoadDocument(const std::string& file) {
    EptDocument* document = app::LoadObjDocument(file);
    if (!document) std::abort();
    app::scene::FreeDocument(document);
}

void BM_ObjReader(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::size_t points = std::size_t(side) * side;
    ept_bench::ScratchFolder folder;
    const std::string file = folder.File("frame.obj");
    const int64_t bytes = WriteFrame(file, side);

    using Clock = std::chrono::steady_clock;
    std::vector<double> seconds[4];  // bytes, LoadObj, ReadObj, LoadObjDocument; one entry an iteration
    for (auto _ : state) {
        Clock::time_point marks[5];
        marks[0] = Clock::now();
        ReadBytes(file, bytes);
        marks[1] = Clock::now();
        ReadWithLoadObj(file, points);
        marks[2] = Clock::now();
        ReadWithReader(file, points);
        marks[3] = Clock::now();
        LoadDocument(file);
        marks[4] = Clock::now();
        for (int i = 0; i < 4; ++i)
            seconds[i].push_back(std::chrono::duration<double>(marks[i + 1] - marks[i]).count());
        state.SetIterationTime(seconds[2].back());
    }
    // Medians, so that a burst of other work on the machine during one step does not tip a ratio.
    double median[4];
    for (int i = 0; i < 4; ++i) {
        std::sort(seconds[i].begin(), seconds[i].end());
        median[i] = seconds[i][seconds[i].size() / 2];
    }
    const double megabytes = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["over_tinyobjloader"] = median[1] / median[2];
    state.counters["over_bytes"] = median[2] / median[0];
    state.counters["document_over_reader"] = median[3] / median[2];
    state.counters["MB/s_bytes"] = megabytes / median[0];
    state.counters["MB/s_tinyobjloader"] = megabytes / median[1];
    state.counters["MB/s_reader"] = megabytes / median[2];
    state.counters["MB/s_document"] = megabytes / median[3];
}

// 316 x 316 = 99,856 points, 1000 x 1000 = 1,000,000.
BENCHMARK(BM_ObjReader)->Arg(316)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjReader)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
