#include "app/jobs/browse_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/files/absolute_path.h"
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

// What the button belongs to.
struct Target {
    EptNode* sequence = nullptr;
    EptNode* node = nullptr;  // the key, or the sequence
    BrowseTarget named;
};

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

// The node the request names, or none after its problem.
std::optional<Target> FindTarget(EptDocument* document, const BrowseRequest& request, const std::string& file,
                                 Problems& problems) {
    Target target;
    EptObject* const object = AnimatedMesh(document);
    if (!object) {
        problems.Add(
            {IsSavedSceneInput(file) ? ProblemKind::NoAnimatedMesh : ProblemKind::ObjFileHoldsNoTracks,
             Weight::Failure, file});
        return std::nullopt;
    }
    target.named.object = object->name;
    const std::vector<EptNode*>& sequences = scene::Children(PointCacheTrack(object));
    if (sequences.empty()) {
        problems.Add(Problem(ProblemKind::TrackWithoutSequence, Weight::Failure, file)
                         .With(Name::Object, object->name));
        return std::nullopt;
    }
    target.sequence = sequences.front();
    if (request.sequence) {
        target.node = target.sequence;
        return target;
    }
    // Counted in time order, as the track plays them and ept scene lists them.
    const std::vector<EptNode*> keys = scene::KeysInTimeOrder(target.sequence);
    if (static_cast<std::size_t>(request.key) >= keys.size()) {
        problems.Add(Problem(ProblemKind::NoSuchKey, Weight::Failure, file)
                         .With(Name::Object, object->name)
                         .With(Figure::Key, request.key)
                         .With(Figure::Keys, static_cast<double>(keys.size())));
        return std::nullopt;
    }
    target.node = keys[request.key];
    target.named.key = request.key;
    target.named.frame = animation::Seconds(scene::KeyTime(target.node)) * scene::FrameRate(document);
    return target;
}

// Why the chooser of a key (a file) or of a sequence (a folder) could not have answered path: a
// chooser shows only what is there. None when it could.
std::optional<ProblemKind> Unchoosable(const std::string& path, bool folder) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status)) return ProblemKind::ChoiceNotThere;
    if (folder && !std::filesystem::is_directory(status)) return ProblemKind::ChoiceIsFile;
    if (!folder && std::filesystem::is_directory(status)) return ProblemKind::ChoiceIsFolder;
    if (!folder && !std::filesystem::is_regular_file(status)) return ProblemKind::ChoiceNotRegular;
    return std::nullopt;
}

bool Choosable(const std::string& path, const BrowseRequest& request, bool typed, Problems& problems) {
    const std::optional<ProblemKind> why = Unchoosable(path, request.sequence);
    if (!why) return true;
    problems.Add(Problem(*why, Weight::Failure, path)
                     .With(Figure::Folder, request.sequence)
                     .With(Figure::Typed, typed));
    return false;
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
                              Problems& problems) {
    const std::filesystem::path file(chosen);
    if (!sequenceFolder.empty() && SameFolder(file.parent_path(), sequenceFolder)) return;
    const std::string name = file.filename().string();
    std::error_code failure;
    const bool found = !sequenceFolder.empty() &&
                       std::filesystem::exists(std::filesystem::path(sequenceFolder) / name, failure);
    problems.Add(Problem(ProblemKind::ChoiceOutsideFolder, Weight::Warning, chosen)
                     .With(Name::Folder, sequenceFolder)
                     .With(Name::File, name)
                     .With(Figure::Found, found));
}

// Presses the button and answers its chooser. True when the node took its value (then the scene is
// to be saved when it changed), else false after the problem.
bool Press(const Target& target, const BrowseRequest& request, Problems& problems) {
    if (!request.choose.empty()) {
        const std::string chosen = AbsolutePath(request.choose);
        if (!Choosable(chosen, request, false, problems)) return false;
        choosers::QueueAnswer(chosen);
    }
    const std::size_t requestsBefore = choosers::Requests().size();
    scene::PressParameter(target.node, BrowseParameter);
    const bool asked = choosers::Requests().size() > requestsBefore;
    if (!asked || !choosers::Requests().back().confirmed) {
        Problem nothing = Problem(ProblemKind::NothingChosenToBrowse, Weight::Failure)
                              .With(Figure::Asked, asked)
                              .With(Figure::Folder, request.sequence)
                              .With(Name::Object, target.named.object)
                              .With(Figure::Frame, target.named.frame);
        if (target.named.key) nothing.With(Figure::Key, *target.named.key);
        problems.Add(std::move(nothing));
        return false;
    }
    const std::string chosen = choosers::Requests().back().answer;
    // A terminal's answer is what a person typed, which no chooser checked.
    if (!Choosable(chosen, request, true, problems)) return false;
    if (!request.sequence && PathSuffix(chosen) != PointFileSuffix) {
        problems.Add({ProblemKind::ChoiceNotPointFile, Weight::Failure, chosen});
        return false;
    }
    scene::CheckNode(target.node);
    if (!request.sequence)
        TellWhenOutsideTheFolder(chosen, scene::Parameter(target.sequence, PathParameter), problems);
    return true;
}

}  // namespace

Browsed Browse(EptDocument* document, const BrowseRequest& request, Problems& problems) {
    Browsed browsed;
    const std::string file = scene::DocumentPath(document);
    const std::optional<Target> target = FindTarget(document, request, file, problems);
    if (!target) return browsed;
    browsed.before = scene::Parameter(target->node, PathParameter);
    if (!Press(*target, request, problems)) return browsed;
    browsed.target = target->named;
    browsed.after = scene::Parameter(target->node, PathParameter);
    if (browsed.after == browsed.before) return browsed;
    std::string error;
    browsed.saved = SaveScene(document, file, error);
    if (!browsed.saved)
        problems.Add(Problem(ProblemKind::SceneNotSaved, Weight::Failure, file).Because(error));
    return browsed;
}

}  // namespace app::jobs
