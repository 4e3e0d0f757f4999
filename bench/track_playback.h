// A host with the module started and one mesh whose point-cache track has a key per point file,
// evaluated as the host's animation calls the track: the module's side of playback, shared by the
// benchmarks that time it or time the host's playback against it.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "bench/against_baseline.h"
#include "host/host.h"
#include "host/path.h"
#include "sources/main.h"
#include "sources/pointfile.h"

namespace ept_bench {

using app::PathParameter;
using app::PointCacheId;

// The same blend as the track's, written as plainly as it goes, the coordinates as one array. The
// weight is hidden from the compiler, as the track's is: a weight it can see (0 or 0.5) lets it blend
// in float, which the track never can.
inline void PlainBlend(const std::vector<EptPoint>& a, const std::vector<EptPoint>& b, float x,
                       std::vector<EptPoint>& out) {
    // Hidden from the compiler as the track's weight is (it comes through the host's call); through
    // memory, since DoNotOptimize on a float in a register is miscompiled by this GCC.
    volatile float hidden = x;
    x = hidden;
    const float w = static_cast<float>(1.0 - double{x});
    const float* const first = &a.data()->x;
    const float* const second = &b.data()->x;
    float* const to = &out.data()->x;
    const std::size_t n = 3 * out.size();
    for (std::size_t i = 0; i < n; ++i)
        to[i] = static_cast<float>(double{w} * first[i] + double{x * second[i]});
    benchmark::DoNotOptimize(out.data());
}

// The mesh of a cache's first frame as an OBJ file, with a triangle so it loads as a mesh.
inline void WriteObj(const std::string& file, const std::vector<EptPoint>& points) {
    std::ofstream out(file, std::ios::binary);
    out << "o Cube\n";
    char number[32];
    for (const EptPoint& point : points) {
        out << 'v';
        for (float value : {point.x, point.y, point.z})
            out << ' '
                << std::string_view(number,
                                    std::to_chars(number, number + sizeof number, value).ptr - number);
        out << '\n';
    }
    out << "f 1 2 3\n";
    if (!out) std::abort();
}

inline std::vector<EptPoint> Frame(int32_t points, int frame) {
    std::vector<EptPoint> values(points);
    for (int32_t i = 0; i < points; ++i)
        values[i] = {i * 0.5f + frame, -i * 0.25f, i * 0.125f + 1.0f - frame};
    return values;
}

// One host with the module started and registered, one mesh with a track of `frames` keys whose
// point files lie in a folder of their own; with `shortTrack` above 0, a second mesh whose track has
// keys for copies of the first `shortTrack` of those files, in a second folder.
class Playback {
public:
    Playback(int32_t points, int frames, int shortTrack = 0) : points_(points) {
        ept_bench::BindFreshHost();
        if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(app::HostInterface()), 0,
                        EPT_MODULE_FILE) != 1 ||
            module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr) != 1 ||
            module_main(EPT_ACTION_REGISTER, 0, 0, nullptr) != 1) {
            std::abort();
        }
        document_ = app::scene::CreateDocument();
        mesh_ = app::scene::AddObject(document_, nullptr, EPT_OBJECT_MESH, "Cube", Frame(points, 0));
        for (int f = 0; f < frames; ++f) {
            const std::string name = "frame_" + std::to_string(f) + ".ept";
            files_.push_back(folder_.File(name.c_str()));
            app::scene::Points(mesh_) = Frame(points, f);
            ept::WritePointFile(mesh_, host::Path(host::Text(files_.back().c_str())));
        }
        tracks_.push_back(AddTrack(mesh_, folder_.File(""), frames));
        if (shortTrack > 0) {
            // Copies of its own, so that neither track reads a file the other has just brought in.
            for (int f = 0; f < shortTrack; ++f)
                std::filesystem::copy_file(
                    files_[f], shortFolder_.File(("frame_" + std::to_string(f) + ".ept").c_str()));
            EptObject* other =
                app::scene::AddObject(document_, nullptr, EPT_OBJECT_MESH, "Short", Frame(points, 0));
            tracks_.push_back(AddTrack(other, shortFolder_.File(""), shortTrack));
        }
        keys_ = tracks_.front().keys;
        evaluate_ = app::registry::NodeTypeRecord(EPT_KIND_TRACK, PointCacheId)->Evaluate;
    }

    ~Playback() {
        app::scene::FreeAllNodes();
        app::registry::DestroyCommandObjects();
        module_main(EPT_ACTION_END, 0, 0, nullptr);
    }

    void Evaluate(int first, float x) {
        evaluate_(app::scene::ModuleObject(FirstTrack()), 0, document_, mesh_, FirstSequence(), 0, 0, 0, x,
                  keys_[first], keys_[first + 1], 0);
        benchmark::DoNotOptimize(app::scene::Points(mesh_).data());
    }

    // One track evaluated at a frame as the host's animation does it: the keys around the time looked
    // up among the sequence's, then the track's evaluation. Track 0 is the first mesh's, 1 the short one's.
    void HostEvaluate(int track, double frame) {
        const Track& which = tracks_[track];
        const app::animation::KeysAtTime keys =
            app::animation::KeysAt(which.sequence, frame / app::scene::FrameRate(document_));
        evaluate_(app::scene::ModuleObject(which.track), 0, document_, which.mesh, which.sequence, 0, 0, 0,
                  static_cast<float>(keys.x), keys.first, keys.second, 0);
        benchmark::DoNotOptimize(app::scene::Points(which.mesh).data());
    }

    bool Holds(const std::vector<EptPoint>& expected) const {
        const std::vector<EptPoint>& now = app::scene::Points(mesh_);
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (now[i].x != expected[i].x || now[i].y != expected[i].y || now[i].z != expected[i].z)
                return false;
        return true;
    }

    int32_t PointCount() const { return points_; }
    const std::string& File(int frame) const { return files_[frame]; }
    int Frames() const { return static_cast<int>(files_.size()); }

private:
    struct Track {
        EptObject* mesh = nullptr;
        EptNode* track = nullptr;
        EptNode* sequence = nullptr;
        std::vector<EptNode*> keys;
    };

    // A track on mesh with keys for the first `frames` files of folder, one frame apart at the
    // document's rate.
    Track AddTrack(EptObject* mesh, const std::string& folder, int frames) {
        const EptHostInterface& table = *app::HostInterface();
        Track made;
        made.mesh = mesh;
        made.track = table.AllocateTrack(PointCacheId);
        made.sequence = table.AllocateSequence(PointCacheId);
        app::scene::SetParameter(made.sequence, PathParameter, folder);
        const int32_t rate = app::scene::FrameRate(document_);
        for (int f = 0; f < frames; ++f) {
            EptNode* key = table.AllocateKey(PointCacheId);
            app::scene::SetParameter(key, PathParameter, "frame_" + std::to_string(f) + ".ept");
            table.SetKeyTime(key, EptTime{static_cast<float>(f), static_cast<float>(rate)});
            table.InsertKey(made.sequence, key);
            made.keys.push_back(key);
        }
        table.InsertSequence(made.track, made.sequence, EPT_INSERT_SEQUENCE);
        table.InsertTrack(mesh, made.track);
        return made;
    }
    EptNode* FirstTrack() const { return tracks_.front().track; }
    EptNode* FirstSequence() const { return tracks_.front().sequence; }

    int32_t points_;
    ept_bench::ScratchFolder folder_;
    ept_bench::ScratchFolder shortFolder_;
    EptDocument* document_ = nullptr;
    EptObject* mesh_ = nullptr;
    std::vector<Track> tracks_;
    std::vector<EptNode*> keys_;
    std::vector<std::string> files_;
    EptTrackEvaluateEntry evaluate_ = nullptr;
};

}  // namespace ept_bench
