// `ept play --out --format pc2|mdd` in process, process start left out: a 100k-point scene played
// over 32 frames of a point cache into one PC2 or MDD file. Baseline, in the same iterations: the
// same scene prepared and evaluated at the same frames, its points written as the same bytes with
// plain stdio (the frames in the format's byte order), the file synced and renamed over the target,
// as the host's writer replaces a file. "ratio" is play time over baseline time; "ratio_unsynced"
// is over the baseline without the sync, for a machine whose disk makes the sync the larger part.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/play_job.h"
#include "app/playback/playback.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "bench/track_playback.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t PointCount = 100'000;
constexpr int FrameCount = 32;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void Append32(std::string& bytes, uint32_t value, bool big) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (big ? 24 - 8 * i : 8 * i));
}

// Writes each evaluated frame's points to a stdio file, swapped for a big-endian format.
class PlainSink : public app::playback::FrameSink {
public:
    PlainSink(std::FILE* out, bool big) : out_(out), big_(big) {}
    bool Start(EptDocument* document, const app::playback::Range&) override {
        mesh_ = app::scene::Objects(document).front();
        return true;
    }
    bool Frame(std::size_t, double) override {
        const std::vector<EptPoint>& points = app::scene::Points(mesh_);
        if (!big_) return std::fwrite(points.data(), sizeof(EptPoint), points.size(), out_) == points.size();
        swapped_.resize(points.size() * 3);
        std::memcpy(swapped_.data(), points.data(), swapped_.size() * 4);
        for (uint32_t& value : swapped_) value = __builtin_bswap32(value);
        return std::fwrite(swapped_.data(), 4, swapped_.size(), out_) == swapped_.size();
    }

private:
    std::FILE* out_;
    bool big_;
    EptObject* mesh_ = nullptr;
    std::vector<uint32_t> swapped_;
};

class Scenario {
public:
    Scenario() : module_(PointCount, FrameCount) {
        scene_ = sceneFolder_.File("cube.obj");
        ept_bench::WriteObj(scene_, ept_bench::Frame(PointCount, 0));
        request_.playback.scene = scene_;
        request_.playback.cache = std::filesystem::path(module_.File(0)).parent_path().string();
        request_.playback.first = 0;
        request_.playback.last = FrameCount - 1;
    }

    // The job as `ept play` runs it.
    void Play(const app::CacheFormat& format, const std::string& folder) {
        app::jobs::PlayRequest request = request_;
        request.outFolder = folder;
        request.format = &format;
        app::Problems problems;
        EptDocument* document = Load();
        app::jobs::Play(document, request, problems);
        if (!problems.Empty()) {
            std::cerr << app::KindName(problems.All().front().kind) << "\n";
            std::abort();
        }
        app::scene::FreeDocument(document);
    }

    // The same frames evaluated and written as plain bytes with the format's header.
    void Plain(bool mdd, const std::string& file, bool sync) {
        EptDocument* document = Load();
        app::Problems problems;
        std::optional<app::playback::Range> prepared;
        if (!app::jobs::FillTrack(document, {scene_, *request_.playback.cache, std::nullopt}, problems) ||
            !(prepared = app::playback::Prepare(document, request_.playback, problems)))
            std::abort();
        const app::playback::Range range = *prepared;
        const std::string partial = file + ".partial";
        std::FILE* stream = std::fopen(partial.c_str(), "wb");
        if (!stream) std::abort();
        std::string header;
        if (mdd) {
            Append32(header, FrameCount, true);
            Append32(header, PointCount, true);
            for (int f = 0; f < FrameCount; ++f) Append32(header, std::bit_cast<uint32_t>(f / 30.0f), true);
        } else {
            header.assign("POINTCACHE2\0", 12);
            for (uint32_t value :
                 {1u, uint32_t(PointCount), 0u, std::bit_cast<uint32_t>(1.0f), uint32_t(FrameCount)})
                Append32(header, value, false);
        }
        std::fwrite(header.data(), 1, header.size(), stream);
        PlainSink sink(stream, mdd);
        if (!app::playback::Evaluate(document, range, sink)) std::abort();
        if (std::fflush(stream) != 0 || (sync && ::fsync(fileno(stream)) != 0) || std::fclose(stream) != 0 ||
            std::rename(partial.c_str(), file.c_str()) != 0)
            std::abort();
        app::scene::FreeDocument(document);
    }

    std::string File(const char* name) const { return outFolder_.File(name); }

private:
    // The scene as `ept play` loads it.
    EptDocument* Load() const {
        std::string error;
        EptDocument* document = app::LoadSceneInput(scene_, error);
        if (!document) {
            std::cerr << error << "\n";
            std::abort();
        }
        return document;
    }

    ept_bench::Playback module_;
    ept_bench::ScratchFolder sceneFolder_;
    ept_bench::ScratchFolder outFolder_;
    std::string scene_;
    app::jobs::PlayRequest request_;
};

void PlayAgainstPlain(benchmark::State& state, const char* name) {
    static Scenario scenario;
    const app::CacheFormat& format = *app::CacheFormatNamed(name);
    const bool mdd = std::string_view(name) == "mdd";
    const std::string folder = scenario.File("played");
    const std::string plain = scenario.File(mdd ? "plain.mdd" : "plain.pc2");
    double played = 0, synced = 0, unsynced = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        scenario.Play(format, folder);
        const Clock::time_point afterPlay = Clock::now();
        scenario.Plain(mdd, plain, true);
        const Clock::time_point afterSynced = Clock::now();
        scenario.Plain(mdd, plain, false);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(Seconds(afterPlay - start));
        played += Seconds(afterPlay - start);
        synced += Seconds(afterSynced - afterPlay);
        unsynced += Seconds(end - afterSynced);
    }
    const std::string written = (std::filesystem::path(folder) / (mdd ? "Cube.mdd" : "Cube.pc2")).string();
    if (std::filesystem::file_size(written) != std::filesystem::file_size(plain)) std::abort();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(plain)));
    state.counters["ratio"] = played / synced;
    state.counters["ratio_unsynced"] = played / unsynced;
}

void BM_PlayToPc2(benchmark::State& state) { PlayAgainstPlain(state, "pc2"); }
void BM_PlayToMdd(benchmark::State& state) { PlayAgainstPlain(state, "mdd"); }

BENCHMARK(BM_PlayToPc2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayToMdd)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
