/*
 * Works out, before a document is played, which keys' point files will not give the points they
 * promise, and words the result. CollectTracks finds each key's file and has Inspect hold its
 * count and length against the mesh. FindKeyFaults then steps through the frames of the range and
 * keeps only the faults that some frame meets, summed up by kind, and KeyFaultLine turns one such
 * summary into text. KeyFrameSpan stands apart: it reads key times and opens no file.
 */
#include "app/jobs/key_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "app/files/open_file.h"
#include "app/files/shown_name.h"
#include "app/formats/point_file.h"
#include "app/jobs/write_report.h"
#include "app/scene/animation.h"
#include "app/scene/key_order.h"
#include "app/scene/scene.h"
#include "app/services/file_search.h"
#include "app/services/module_contract.h"

namespace app::jobs {
namespace {

// Must equal the number of KeyFault values, which run from 0: the value itself is the index into
// the arrays of FindKeyFaults, so a kind added without raising this would index past their end.
constexpr std::size_t KindCount = 5;

constexpr const char* NoSuchFile = "no such point file";

struct FileState {
    bool faulty = false;
    // Means something only while faulty is true; a file that plays well carries Missing here as a
    // mere filler.
    KeyFault fault = KeyFault::Missing;
    std::string path;  // as the module will read it
    std::string reason;
    std::size_t key = 0;  // its place in the sequence, in time order
};

// A point file's fault for the mesh `object` of `points` points; none for one that plays as its key
// promises.
FileState Inspect(const std::string& path, const std::string& object, std::size_t points) {
    FileState state{false, KeyFault::Missing, path, {}};
    point_file::Reader input;
    std::string error;
    if (!input.Open(path, error)) {
        state = {true, KeyFault::Unreadable, path, "cannot be read: " + error};
        return state;
    }
    // A header without a count becomes 0 here and falls to the second test, which asks Count()
    // again to tell "no count" from a count of 0. The length is read only once the count is known
    // to be positive.
    const int32_t count = input.Count().value_or(0);
    // A file too short for its count is told as such, whatever the count: its header is the fault.
    if (count > 0 && *input.Length() < point_file::LengthOf(count)) {
        // For a mesh of 8 points, a file announcing 8 and holding 5 ends here, while one
        // announcing and holding 6 goes on to CountDiffers.
        state = {true, KeyFault::Short, path,
                 "announces " + write_report::Counted(count, "point") + ", holds " +
                     std::to_string(point_file::PointsIn(*input.Length()))};
    } else if (count <= 0 || static_cast<std::size_t>(count) != points) {
        // The test for 0 or below comes before the cast, since a negative count would turn into a
        // huge unsigned one; the message words it as 0 points.
        state = {true, KeyFault::CountDiffers, path,
                 (!input.Count() ? std::string("holds no point count")
                                 : "holds " + write_report::Counted(std::max(count, 0), "point")) +
                     " where \"" + object + "\" has " + std::to_string(points)};
    }
    return state;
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
        // Without mesh points there is nothing to hold a file's count against, so such a track is
        // left out and none of its keys is reported.
        if (object->type != EPT_OBJECT_MESH || points == 0) continue;
        PlayedTrack played{scene::Children(track).front(), object->name, {}};
        // A file found by the search moves the sequence to the found file's folder, as the module
        // does, and the keys after it are looked for there first.
        std::filesystem::path folder = scene::Parameter(played.sequence, PathParameter);
        // Raised for each key before any of the skips below, so that place - 1 is the index among
        // all the keys: the third key in time order gives 2, whatever became of the first two.
        std::size_t place = 0;
        // The order matters because folder changes on the way. If it starts as A and the first
        // key's file is found in B, the second key is tried in B, not in A.
        for (EptNode* key : scene::KeysInTimeOrder(played.sequence)) {
            const std::string name = scene::Parameter(key, PathParameter);
            ++place;
            std::error_code error;
            // An absolute name replaces the folder in this join, so such a key does not depend on
            // where the sequence points.
            std::string path = (folder / name).string();
            // A key without a file name reads the folder, which is no point file, and a name holding
            // a NUL reaches none: either keeps the old points, as a missing file does.
            if (name.empty()) {
                played.keys[key] = {true, KeyFault::Unnamed, path, "a key names no point file", place - 1};
                continue;
            }
            if (PathHoldsNul(name)) {
                played.keys[key] = {true, KeyFault::Missing, path, NoSuchFile};
                continue;
            }
            // The form taking an error code does not throw: a path that cannot be examined counts
            // as not there and goes on to the search.
            if (!std::filesystem::is_regular_file(path, error)) {
                const std::string found = LocateBeside(documentPath, name);
                if (found.empty()) {
                    played.keys[key] = {true, KeyFault::Missing, path, NoSuchFile};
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

// Files are inspected once per key up front; the loop over frames only looks the results up, so a
// long range opens no file twice for the same key.
std::vector<KeyFaults> FindKeyFaults(EptDocument* document, const playback::Range& range) {
    std::vector<PlayedTrack> tracks;
    for (EptObject* object : scene::AllObjects(document))
        CollectTracks(object, scene::DocumentPath(document), tracks);
    std::array<KeyFaults, KindCount> kinds;
    std::array<std::set<std::string>, KindCount> files;
    // fault has no default value in KeyFaults, so it is set here before anything can read it.
    for (std::size_t k = 0; k < KindCount; ++k) kinds[k].fault = static_cast<KeyFault>(k);
    const bool anyFault = std::any_of(tracks.begin(), tracks.end(), [](const PlayedTrack& track) {
        return std::any_of(track.keys.begin(), track.keys.end(), [](auto& key) { return key.second.faulty; });
    });
    if (!anyFault) return {};
    const int32_t rate = scene::FrameRate(document);
    for (std::size_t i = 0, frames = playback::FrameCount(range); i < frames; ++i) {
        // One flag per kind for this frame: three tracks meeting missing files in the same frame
        // add 1 to that kind's frames, not 3.
        std::array<bool, KindCount> hit{};
        const double seconds = playback::FrameAt(range, i) / rate;
        for (PlayedTrack& track : tracks) {
            const animation::KeysAtTime at = animation::KeysAt(track.sequence, seconds);
            // Either key may be null, and both are looked at, so a frame between a good key and a
            // faulty one counts as faulty.
            for (EptNode* key : {at.first, at.second}) {
                auto state = key ? track.keys.find(key) : track.keys.end();
                if (state == track.keys.end() || !state->second.faulty) continue;
                const std::size_t k = static_cast<std::size_t>(state->second.fault);
                hit[k] = true;
                // True only for the first path of a kind, so the details stay those of the first
                // file met in play order; later paths only add to the set.
                if (files[k].insert(state->second.path).second && files[k].size() == 1) {
                    kinds[k].firstFile = state->second.path;
                    kinds[k].object = track.object;
                    kinds[k].reason = state->second.reason;
                    kinds[k].firstKey = state->second.key;
                }
            }
        }
        for (std::size_t k = 0; k < KindCount; ++k) kinds[k].frames += hit[k];
    }
    std::vector<KeyFaults> found;
    for (std::size_t k = 0; k < KindCount; ++k) {
        kinds[k].files = files[k].size();
        // A fault on a key that no frame of the range reaches has no frames and is left out.
        if (kinds[k].frames > 0) found.push_back(kinds[k]);
    }
    return found;
}

std::string KeyFaultLine(const KeyFaults& faults, std::size_t frames, const std::string& scene) {
    // An unnamed key has no file to show, so its line opens with the object's name instead.
    std::string line = ShownName(faults.fault == KeyFault::Unnamed ? faults.object : faults.firstFile) +
                       ": " + faults.reason;
    if (faults.fault == KeyFault::Missing) line += ", nor found by the search beside the scene";
    // The first file is already named, so the rest are counted: 3 files give "2 more".
    if (faults.files > 1)
        line += " (" +
                write_report::Counted(faults.files - 1, faults.fault == KeyFault::Unnamed
                                                            ? "more such key"
                                                            : "more such point file") +
                ")";
    line += ": " + std::to_string(faults.frames) + " of " + write_report::Counted(frames, "frame") +
            (faults.frames == 1 ? " does" : " do") + " not play their keys' points" +
            (faults.fault == KeyFault::Short ? " whole" : "");
    if (faults.fault == KeyFault::Missing)
        line += "; to give the track its folder: ept browse " + ShownName(scene) + " --sequence --choose DIR";
    if (faults.fault == KeyFault::Unnamed)
        line += "; to give it one: ept browse " + ShownName(scene) + " --key " +
                std::to_string(faults.firstKey) + " --choose FILE";
    return line;
}

// Leaves first and last untouched when it returns false, so the caller must not read them then.
// Key times are turned into frames by the rate: a key at 2 seconds in a document of 25 frames a
// second gives frame 50.
bool KeyFrameSpan(EptDocument* document, double& first, double& last) {
    bool any = false;
    const int32_t rate = scene::FrameRate(document);
    // A stack of objects still to visit, refilled with children, takes the place of recursion; the
    // order of the visit does not matter to a minimum and a maximum.
    std::vector<EptObject*> pending = scene::Objects(document);
    while (!pending.empty()) {
        EptObject* object = pending.back();
        pending.pop_back();
        for (EptObject* child : scene::Children(object)) pending.push_back(child);
        for (EptNode* track : scene::Tracks(object)) {
            if (track->pluginId != PointCacheId || scene::Children(track).empty()) continue;
            for (EptNode* key : scene::Children(scene::Children(track).front())) {
                const double frame = animation::Seconds(scene::KeyTime(key)) * rate;
                // The first key found sets both ends, so no starting value can widen the span.
                first = any ? std::min(first, frame) : frame;
                last = any ? std::max(last, frame) : frame;
                any = true;
            }
        }
    }
    return any;
}

}  // namespace app::jobs
