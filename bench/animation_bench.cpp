// Point-cache playback: the track's evaluation as the host calls it, against plain loops doing the
// same arithmetic on the same points. Each case times its baseline within the same iterations and
// reports case time / baseline time as "ratio".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/against_baseline.h"
#include "host/host.h"
#include "host/path.h"
#include "hostapp/host_interface.h"
#include "hostapp/messages.h"
#include "hostapp/registry.h"
#include "hostapp/scene.h"
#include "sources/main.h"
#include "sources/pointfile.h"

namespace {

constexpr int32_t PointCacheId = 1002489;
constexpr int32_t PathParameter = 1000;

// The same blend as the track's, written as plainly as it goes.
void PlainBlend(const std::vector<EptPoint>& a, const std::vector<EptPoint>& b, float x,
                std::vector<EptPoint>& out) {
    const float w = static_cast<float>(1.0 - double{x});
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        out[i].x = static_cast<float>(double{w} * a[i].x + double{x * b[i].x});
        out[i].y = static_cast<float>(double{w} * a[i].y + double{x * b[i].y});
        out[i].z = static_cast<float>(double{w} * a[i].z + double{x * b[i].z});
    }
    benchmark::DoNotOptimize(out.data());
}

std::vector<EptPoint> Frame(int32_t points, int frame) {
    std::vector<EptPoint> values(points);
    for (int32_t i = 0; i < points; ++i)
        values[i] = {i * 0.5f + frame, -i * 0.25f, i * 0.125f + 1.0f - frame};
    return values;
}

// One host with the module started and registered, one mesh with a track of `frames` keys whose
// point files lie in a folder of their own.
class Playback {
public:
    Playback(int32_t points, int frames) : points_(points) {
        hostapp::ResetHost();
        host::BindInterface(hostapp::HostInterface());
        hostapp::messages::SetEcho(false);
        if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(hostapp::HostInterface()), 0,
                        EPT_MODULE_FILE) != 1 ||
            module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr) != 1 ||
            module_main(EPT_ACTION_REGISTER, 0, 0, nullptr) != 1) {
            std::abort();
        }
        const EptHostInterface& table = *hostapp::HostInterface();
        document_ = hostapp::scene::CreateDocument();
        mesh_ = hostapp::scene::AddObject(document_, nullptr, EPT_OBJECT_MESH, "Cube", Frame(points, 0));

        track_ = table.AllocateTrack(PointCacheId);
        sequence_ = table.AllocateSequence(PointCacheId);
        hostapp::scene::SetParameter(sequence_, PathParameter, folder_.File(""));
        for (int f = 0; f < frames; ++f) {
            const std::string name = "frame_" + std::to_string(f) + ".ept";
            files_.push_back(folder_.File(name.c_str()));
            std::vector<EptPoint>& meshPoints = hostapp::scene::Points(mesh_);
            meshPoints = Frame(points, f);
            ept::WritePointFile(mesh_, host::Path(host::Text(files_.back().c_str())));
            EptNode* key = table.AllocateKey(PointCacheId);
            hostapp::scene::SetParameter(key, PathParameter, name);
            table.SetKeyTime(key, EptTime{static_cast<float>(f), 30.0f});
            table.InsertKey(sequence_, key);
            keys_.push_back(key);
        }
        table.InsertSequence(track_, sequence_, EPT_INSERT_SEQUENCE);
        table.InsertTrack(mesh_, track_);
        evaluate_ = hostapp::registry::NodeTypeRecord(EPT_KIND_TRACK, PointCacheId)->Evaluate;
    }

    ~Playback() {
        hostapp::scene::FreeAllNodes();
        hostapp::registry::DestroyCommandObjects();
        module_main(EPT_ACTION_END, 0, 0, nullptr);
    }

    void Evaluate(int first, float x) {
        evaluate_(hostapp::scene::ModuleObject(track_), 0, document_, mesh_, sequence_, 0, 0, 0, x,
                  keys_[first], keys_[first + 1], 0);
        benchmark::DoNotOptimize(hostapp::scene::Points(mesh_).data());
    }

    bool Holds(const std::vector<EptPoint>& expected) const {
        const std::vector<EptPoint>& now = hostapp::scene::Points(mesh_);
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (now[i].x != expected[i].x || now[i].y != expected[i].y || now[i].z != expected[i].z)
                return false;
        return true;
    }

    int32_t PointCount() const { return points_; }
    const std::string& File(int frame) const { return files_[frame]; }
    int Frames() const { return static_cast<int>(files_.size()); }

private:
    int32_t points_;
    ept_bench::ScratchFolder folder_;
    EptDocument* document_ = nullptr;
    EptObject* mesh_ = nullptr;
    EptNode* track_ = nullptr;
    EptNode* sequence_ = nullptr;
    std::vector<EptNode*> keys_;
    std::vector<std::string> files_;
    EptTrackEvaluateEntry evaluate_ = nullptr;
};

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
