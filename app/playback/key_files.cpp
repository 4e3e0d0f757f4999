#include "app/playback/key_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "app/files/open_file.h"
#include "app/formats/point_file.h"
#include "app/scene/animation.h"
#include "app/scene/key_order.h"
#include "app/scene/scene.h"
#include "app/services/file_search.h"
#include "app/services/module_contract.h"

namespace app::playback {
namespace {

// The kinds of fault, in the order they are told.
constexpr ProblemKind Kinds[] = {ProblemKind::MissingKeyFile, ProblemKind::UnreadableKeyFile,
                                 ProblemKind::CountDiffers, ProblemKind::ShortKeyFile,
                                 ProblemKind::UnnamedKey};
constexpr std::size_t KindCount = std::size(Kinds);

struct FileState {
    bool faulty = false;
    std::size_t kind = 0;  // in Kinds
    std::string path;      // as the module will read it
    Problem fault;         // what is wrong with it, about its path
};

FileState Faulty(std::size_t kind, const std::string& path, Problem fault) {
    fault.kind = Kinds[kind];
    fault.about = path;
    return {true, kind, path, std::move(fault)};
}

// A point file's fault for the mesh `object` of `points` points; none for one that plays as its key
// promises.
FileState Inspect(const std::string& path, const std::string& object, std::size_t points) {
    point_file::Reader input;
    std::string error;
    if (!input.Open(path, error)) return Faulty(1, path, Problem().Because(error));
    const int32_t count = input.Count().value_or(0);
    // A file too short for its count is told as such, whatever the count: its header is the fault.
    if (count > 0 && *input.Length() < point_file::LengthOf(count))
        return Faulty(
            3, path,
            Problem()
                .With(Figure::PointsAnnounced, count)
                .With(Figure::PointsHeld, static_cast<double>(point_file::PointsIn(*input.Length()))));
    if (count <= 0 || static_cast<std::size_t>(count) != points) {
        Problem fault =
            Problem().With(Figure::MeshPoints, static_cast<double>(points)).With(Name::Object, object);
        if (input.Count()) fault.With(Figure::PointsAnnounced, std::max(count, 0));
        return Faulty(2, path, std::move(fault));
    }
    return {false, 0, path, {}};
}

// One point-cache track as the evaluation sees it: its first sequence, and each key's file state.
struct PlayedTrack {
    EptNode* sequence;
    std::string object;
    std::map<EptNode*, FileState> keys;
};

void CollectTracks(EptObject* object, const std::string& documentPath, std::vector<PlayedTrack>& out) {
    const std::size_t points = scene::Points(object).size();
    for (EptNode* track : scene::Tracks(object)) {
        if (track->pluginId != PointCacheId || scene::Children(track).empty()) continue;
        if (object->type != EPT_OBJECT_MESH || points == 0) continue;
        PlayedTrack played{scene::Children(track).front(), object->name, {}};
        // A file found by the search moves the sequence to the found file's folder, as the module
        // does, and the keys after it are looked for there first.
        std::filesystem::path folder = scene::Parameter(played.sequence, PathParameter);
        std::size_t place = 0;
        for (EptNode* key : scene::KeysInTimeOrder(played.sequence)) {
            const std::string name = scene::Parameter(key, PathParameter);
            ++place;
            std::error_code error;
            std::string path = (folder / name).string();
            // A key without a file name reads the folder, which is no point file, and a name holding
            // a NUL reaches none: either keeps the old points, as a missing file does.
            if (name.empty()) {
                played.keys[key] = Faulty(4, path,
                                          Problem()
                                              .With(Name::Object, object->name)
                                              .With(Figure::Key, static_cast<double>(place - 1)));
                continue;
            }
            if (PathHoldsNul(name)) {
                played.keys[key] = Faulty(0, path, Problem());
                continue;
            }
            if (!std::filesystem::is_regular_file(path, error)) {
                const std::string found = LocateBeside(documentPath, name);
                if (found.empty()) {
                    played.keys[key] = Faulty(0, path, Problem());
                    continue;
                }
                path = found;
                folder = std::filesystem::path(found).parent_path();
            }
            played.keys[key] = Inspect(path, object->name, points);
        }
        out.push_back(std::move(played));
    }
}

}  // namespace

bool CheckKeyFiles(EptDocument* document, const Range& range, const std::string& scene, Weight weight,
                   Problems& problems) {
    std::vector<PlayedTrack> tracks;
    for (EptObject* object : scene::AllObjects(document))
        CollectTracks(object, scene::DocumentPath(document), tracks);
    const bool anyFault = std::any_of(tracks.begin(), tracks.end(), [](const PlayedTrack& track) {
        return std::any_of(track.keys.begin(), track.keys.end(), [](auto& key) { return key.second.faulty; });
    });
    if (!anyFault) return false;
    std::array<const FileState*, KindCount> first{};
    std::array<std::size_t, KindCount> frames{};
    std::array<std::set<std::string>, KindCount> files;
    const int32_t rate = scene::FrameRate(document);
    const std::size_t played = FrameCount(range);
    for (std::size_t i = 0; i < played; ++i) {
        std::array<bool, KindCount> hit{};
        const double seconds = FrameAt(range, i) / rate;
        for (PlayedTrack& track : tracks) {
            const animation::KeysAtTime at = animation::KeysAt(track.sequence, seconds);
            for (EptNode* key : {at.first, at.second}) {
                auto state = key ? track.keys.find(key) : track.keys.end();
                if (state == track.keys.end() || !state->second.faulty) continue;
                const std::size_t k = state->second.kind;
                hit[k] = true;
                if (files[k].insert(state->second.path).second && files[k].size() == 1)
                    first[k] = &state->second;
            }
        }
        for (std::size_t k = 0; k < KindCount; ++k) frames[k] += hit[k];
    }
    bool any = false;
    for (std::size_t k = 0; k < KindCount; ++k) {
        if (frames[k] == 0) continue;
        Problem fault = first[k]->fault;
        fault.weight = weight;
        fault.With(Figure::Files, static_cast<double>(files[k].size()))
            .With(Figure::Frames, static_cast<double>(frames[k]))
            .With(Figure::FramesPlayed, static_cast<double>(played));
        if (fault.kind == ProblemKind::MissingKeyFile || fault.kind == ProblemKind::UnnamedKey)
            fault.With(Name::Scene, scene);
        problems.Add(std::move(fault));
        any = true;
    }
    return any;
}

}  // namespace app::playback
