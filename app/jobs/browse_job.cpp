#include "app/jobs/browse_job.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/files/absolute_path.h"
#include "app/files/shown_name.h"
#include "app/scene/animation.h"
#include "app/scene/key_order.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/scene/scene_input.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/values.h"

namespace app::jobs {
namespace {

// What the button belongs to, and how a person names it.
struct Target {
    EptNode* sequence = nullptr;
    EptNode* node = nullptr;  // the key, or the sequence
    std::string name;         // "key 2 (frame 2) of "Walker"" and the like
};

// How the browse goes on after a step: on, or ended with this outcome.
using Step = std::optional<Browsed>;

EptNode* PointCacheTrack(EptObject* object) {
    if (object->type != EPT_OBJECT_MESH) return nullptr;
    for (EptNode* track : scene::Tracks(object))
        if (track->pluginId == PointCacheId) return track;
    return nullptr;
}

EptObject* FirstAnimatedMesh(EptDocument* document) {
    for (EptObject* object : scene::AllObjects(document))
        if (PointCacheTrack(object)) return object;
    return nullptr;
}

// The active object when it is a mesh with a point-cache track, else the first such (depth first):
// the object a person would have selected to see the track's display.
EptObject* AnimatedMesh(EptDocument* document) {
    EptObject* active = scene::ActiveObject(document);
    return active && PointCacheTrack(active) ? active : FirstAnimatedMesh(document);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Null after one line on err.
std::optional<Target> FindTarget(EptDocument* document, const BrowseRequest& request, const std::string& file,
                                 std::ostream& err) {
    Target target;
    EptObject* const object = AnimatedMesh(document);
    if (!object) {
        err << "ept: " << ShownName(file) << ": "
            << (IsSavedSceneInput(file)
                    ? "no mesh object has a point-cache track (make one with the track filler first)"
                    : "is an OBJ file, which holds no tracks: browse a saved scene (.eptscene)")
            << "\n";
        return std::nullopt;
    }
    const std::string objectName = object->name.empty() ? "the unnamed mesh" : "\"" + object->name + "\"";
    const std::vector<EptNode*>& sequences = scene::Children(PointCacheTrack(object));
    if (sequences.empty()) {
        err << "ept: " << ShownName(file) << ": the point-cache track of " << objectName
            << " has no sequence\n";
        return std::nullopt;
    }
    target.sequence = sequences.front();
    if (request.sequence) {
        target.node = target.sequence;
        target.name = "the sequence of " + objectName;
        return target;
    }
    // Counted in time order, as the track plays them and ept scene lists them.
    const std::vector<EptNode*> keys = scene::KeysInTimeOrder(target.sequence);
    if (static_cast<std::size_t>(request.key) >= keys.size()) {
        err << "ept: " << ShownName(file) << ": the sequence of " << objectName << " has "
            << (keys.empty() ? "no keys" : "keys 0 to " + std::to_string(keys.size() - 1)) << ", no key "
            << request.key << "\n";
        return std::nullopt;
    }
    target.node = keys[request.key];
    const double frame = animation::Seconds(scene::KeyTime(target.node)) * scene::FrameRate(document);
    target.name = "key " + std::to_string(request.key) + " (frame " + Number(frame) + ") of " + objectName;
    return target;
}

// Why the chooser of a key (a file) or of a sequence (a folder) could not have answered path: a
// chooser shows only what is there. Empty when it could.
std::string UnchoosableReason(const std::string& path, bool folder) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status)) return folder ? "no such folder" : "no such file";
    if (folder && !std::filesystem::is_directory(status)) return "is a file, not a folder";
    if (!folder && std::filesystem::is_directory(status)) return "is a folder, not a file";
    if (!folder && !std::filesystem::is_regular_file(status)) return "not a regular file";
    return {};
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code failure;
    if (std::filesystem::equivalent(a, b, failure)) return true;
    // A trailing separator names the same folder.
    return (a / "").lexically_normal() == (b / "").lexically_normal();
}

// The module keeps a chosen key file's name only: the key plays the file of that name in the
// sequence's folder, or one the host's search finds beside the scene, not the chosen one.
void TellWhenOutsideTheFolder(const std::string& chosen, const std::string& sequenceFolder,
                              std::ostream& err) {
    const std::filesystem::path file(chosen);
    if (!sequenceFolder.empty() && SameFolder(file.parent_path(), sequenceFolder)) return;
    const std::string name = file.filename().string();
    std::error_code failure;
    err << "ept: " << ShownName(chosen) << ": not in the sequence's folder "
        << (sequenceFolder.empty() ? "(none)" : sequenceFolder) << "; the key keeps only the name " << name
        << (!sequenceFolder.empty() &&
                    std::filesystem::exists(std::filesystem::path(sequenceFolder) / name, failure)
                ? ", and the file of that name in the sequence's folder plays, not this one"
                : ", which plays only where the scene's file search finds a file of that name")
        << "\n";
}

// Presses the button and answers its chooser. Nothing when the node took its value (then the scene
// is to be saved when it changed), else the failure, told on err or for the caller to word.
Step Press(const Target& target, const BrowseRequest& request, std::ostream& err) {
    if (!request.choose.empty()) {
        const std::string chosen = AbsolutePath(request.choose);
        if (std::string reason = UnchoosableReason(chosen, request.sequence); !reason.empty()) {
            err << "ept: " << ShownName(chosen) << ": " << reason << "\n";
            return Browsed{};
        }
        choosers::QueueAnswer(chosen);
    }
    const std::size_t requestsBefore = choosers::Requests().size();
    scene::PressParameter(target.node, BrowseParameter);
    const bool asked = choosers::Requests().size() > requestsBefore;
    if (!asked || !choosers::Requests().back().confirmed)
        return Browsed{Outcome::Failed, target.name, true, asked};
    const std::string chosen = choosers::Requests().back().answer;
    // A terminal's answer is what a person typed, which no chooser checked.
    if (std::string reason = UnchoosableReason(chosen, request.sequence); !reason.empty()) {
        err << "ept: " << ShownName(chosen) << ": " << reason << ", nothing changed\n";
        return Browsed{};
    }
    if (!request.sequence && PathSuffix(chosen) != PointFileSuffix) {
        err << "ept: " << ShownName(chosen) << ": not a point file (suffix \"" << PointFileSuffix
            << "\"), which a key does not take; nothing changed\n";
        return Browsed{};
    }
    scene::CheckNode(target.node);
    if (!request.sequence)
        TellWhenOutsideTheFolder(chosen, scene::Parameter(target.sequence, PathParameter), err);
    return std::nullopt;
}

std::string Shown(const std::string& value) { return value.empty() ? "(empty)" : value; }

}  // namespace

Browsed Browse(EptDocument* document, const BrowseRequest& request, std::ostream& out, std::ostream& err) {
    const std::string file = scene::DocumentPath(document);
    const std::optional<Target> target = FindTarget(document, request, file, err);
    if (!target) return {};
    const std::string before = scene::Parameter(target->node, PathParameter);
    if (Step failed = Press(*target, request, err)) return *failed;
    const std::string after = scene::Parameter(target->node, PathParameter);
    if (after == before) {
        out << target->name << ": " << Shown(before) << ", unchanged\n";
        return {Outcome::Done, target->name};
    }
    std::string error;
    if (!SaveScene(document, file, error)) {
        err << "ept: " << error << "\n";
        return {Outcome::Failed, target->name};
    }
    out << target->name << ": " << Shown(before) << " -> " << Shown(after) << "\n"
        << ShownName(file) << ": saved\n";
    return {Outcome::Done, target->name};
}

}  // namespace app::jobs
