// ept browse: what a person does with the browse button of a point-cache key or sequence in a
// host's parameter display. The button sends the node message 18 for the browse parameter, whose
// chooser the command line answers, then message 20, as after every edit; the scene is then saved
// over itself, through the safe write that keeps the previous file until the new one is whole.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "app/scene/animation.h"
#include "app/services/choosers.h"
#include "app/cli/commands.h"
#include "app/files/scene_lock.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/scene/scene_input.h"
#include "app/services/values.h"
#include "app/formats/module_contract.h"

namespace app::cli {
namespace {


struct BrowseOptions {
    std::string scene;
    int32_t key = 0;
    bool sequence = false;  // else the key
    std::string choose;     // empty: a terminal asks
    std::string modulePath;
};

// What the button belongs to, and how a person names it.
struct Target {
    EptNode* sequence = nullptr;
    EptNode* node = nullptr;  // the key, or the sequence
    std::string name;         // "key 2 (frame 2) of "Walker"" and the like
};

EptNode* PointCacheTrack(EptObject* object) {
    if (object->type != EPT_OBJECT_MESH) return nullptr;
    for (EptNode* track : scene::Tracks(object))
        if (track->pluginId == PointCacheId) return track;
    return nullptr;
}

EptObject* FirstAnimatedMesh(const std::vector<EptObject*>& objects) {
    for (EptObject* object : objects) {
        if (PointCacheTrack(object)) return object;
        if (EptObject* inside = FirstAnimatedMesh(scene::Children(object))) return inside;
    }
    return nullptr;
}

// The active object when it is a mesh with a point-cache track, else the first such (depth first):
// the object a person would have selected to see the track's display.
EptObject* AnimatedMesh(EptDocument* document) {
    EptObject* active = scene::ActiveObject(document);
    return active && PointCacheTrack(active) ? active : FirstAnimatedMesh(scene::Objects(document));
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Null after one line on standard error.
std::optional<Target> FindTarget(EptDocument* document, const BrowseOptions& options,
                                 const std::string& file) {
    Target target;
    EptObject* const object = AnimatedMesh(document);
    if (!object) {
        std::cerr << "ept: " << file << ": "
                  << (IsSavedSceneInput(file)
                          ? "no mesh object has a point-cache track (make one with the track filler first)"
                          : "is an OBJ file, which holds no tracks: browse a saved scene (.eptscene)")
                  << "\n";
        return std::nullopt;
    }
    const std::string objectName = object->name.empty() ? "the unnamed mesh" : "\"" + object->name + "\"";
    const std::vector<EptNode*>& sequences = scene::Children(PointCacheTrack(object));
    if (sequences.empty()) {
        std::cerr << "ept: " << file << ": the point-cache track of " << objectName << " has no sequence\n";
        return std::nullopt;
    }
    target.sequence = sequences.front();
    if (options.sequence) {
        target.node = target.sequence;
        target.name = "the sequence of " + objectName;
        return target;
    }
    // Counted in time order, as the track plays them and ept scene lists them.
    std::vector<EptNode*> keys = scene::Children(target.sequence);
    std::stable_sort(keys.begin(), keys.end(), [](EptNode* a, EptNode* b) {
        return animation::Seconds(scene::KeyTime(a)) < animation::Seconds(scene::KeyTime(b));
    });
    if (static_cast<std::size_t>(options.key) >= keys.size()) {
        std::cerr << "ept: " << file << ": the sequence of " << objectName << " has "
                  << (keys.empty() ? "no keys" : "keys 0 to " + std::to_string(keys.size() - 1))
                  << ", no key " << options.key << "\n";
        return std::nullopt;
    }
    target.node = keys[options.key];
    const double frame = animation::Seconds(scene::KeyTime(target.node)) * scene::FrameRate(document);
    target.name = "key " + std::to_string(options.key) + " (frame " + Number(frame) + ") of " + objectName;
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
void TellWhenOutsideTheFolder(const std::string& chosen, const std::string& sequenceFolder) {
    const std::filesystem::path file(chosen);
    if (!sequenceFolder.empty() && SameFolder(file.parent_path(), sequenceFolder)) return;
    const std::string name = file.filename().string();
    std::error_code failure;
    std::cerr << "ept: " << chosen << ": not in the sequence's folder "
              << (sequenceFolder.empty() ? "(none)" : sequenceFolder) << "; the key keeps only the name "
              << name
              << (!sequenceFolder.empty() &&
                          std::filesystem::exists(std::filesystem::path(sequenceFolder) / name, failure)
                      ? ", and the file of that name in the sequence's folder plays, not this one"
                      : ", which plays only where the scene's file search finds a file of that name")
              << "\n";
}

// Presses the button and answers its chooser. 0 when the node took a new value (then the scene is
// to be saved), 1 after one line on standard error when nothing is to change.
int Browse(const Target& target, const BrowseOptions& options) {
    const char* what = options.sequence ? "folder" : "file";
    if (!options.choose.empty()) {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(options.choose, failure);
        const std::string chosen = failure ? options.choose : absolute.lexically_normal().string();
        if (std::string reason = UnchoosableReason(chosen, options.sequence); !reason.empty()) {
            std::cerr << "ept: " << chosen << ": " << reason << "\n";
            return 1;
        }
        choosers::QueueAnswer(chosen);
    }
    const std::size_t requestsBefore = choosers::Requests().size();
    scene::PressParameter(target.node, BrowseParameter);
    const bool asked = choosers::Requests().size() > requestsBefore;
    if (!asked || !choosers::Requests().back().confirmed) {
        std::cerr << "ept: " << target.name << ": no " << what << " chosen, nothing changed"
                  << (asked ? " (name one with --choose)" : "") << "\n";
        return 1;
    }
    const std::string chosen = choosers::Requests().back().answer;
    // A terminal's answer is what a person typed, which no chooser checked.
    if (std::string reason = UnchoosableReason(chosen, options.sequence); !reason.empty()) {
        std::cerr << "ept: " << chosen << ": " << reason << ", nothing changed\n";
        return 1;
    }
    if (!options.sequence && PathSuffix(chosen) != PointFileSuffix) {
        std::cerr << "ept: " << chosen << ": not a point file (suffix \"" << PointFileSuffix
                  << "\"), which a key does not take; nothing changed\n";
        return 1;
    }
    scene::CheckNode(target.node);
    if (!options.sequence) TellWhenOutsideTheFolder(chosen, scene::Parameter(target.sequence, PathParameter));
    return 0;
}

std::string Shown(const std::string& value) { return value.empty() ? "(empty)" : value; }

int RunBrowse(const BrowseOptions& options) {
    bool registered = false;
    std::unique_ptr<ModuleFile> module = StartModule(options.modulePath, registered);
    if (!module) return 1;
    // Without the module's node types no track can be loaded, let alone browsed; StartModule has
    // said what is missing.
    if (!registered) {
        EndModule(*module);
        return 1;
    }
    std::string error;
    // Held from before the load to after the save, so that a second browse or fill of this scene
    // waits and then loads what this one saved.
    SceneLock lock;
    EptDocument* document = nullptr;
    if (!lock.Acquire(options.scene, error))
        std::cerr << "ept: " << error << "\n";
    else if (!(document = LoadSceneInput(options.scene, error)))
        std::cerr << "ept: " << error << "\n";
    int result = 1;
    const std::string file = document ? scene::DocumentPath(document) : std::string();
    if (std::optional<Target> target = document ? FindTarget(document, options, file) : std::nullopt) {
        const std::string before = scene::Parameter(target->node, PathParameter);
        result = Browse(*target, options);
        const std::string after = scene::Parameter(target->node, PathParameter);
        if (result != 0) {
            // Browse said why; the scene file is not touched.
        } else if (after == before) {
            std::cout << target->name << ": " << Shown(before) << ", unchanged\n";
        } else if (!SaveScene(document, file, error)) {
            std::cerr << "ept: " << error << "\n";
            result = 1;
        } else {
            std::cout << target->name << ": " << Shown(before) << " -> " << Shown(after) << "\n"
                      << file << ": saved\n";
        }
    }
    if (document) scene::FreeDocument(document);
    std::cout.flush();
    const int ended = EndModule(*module);
    return result != 0 ? result : ended;
}

}  // namespace

Command AddBrowse(CLI::App& ept) {
    auto options = std::make_shared<BrowseOptions>();
    CLI::App* command = ept.add_subcommand(
        "browse",
        "Press the browse button of a point-cache key or sequence of a saved scene, answer its chooser, and "
        "save the scene in place. The track is the first point-cache track of the active object, or else "
        "of the first mesh object that has one; its first sequence is browsed");
    command->add_option("SCENE", options->scene, "a saved scene (.eptscene)")->required();
    CLI::Option_group* target = command->add_option_group("what to browse");
    target
        ->add_option(
            "--key", options->key,
            "key N of the sequence (from 0, in time order): choose the point file it names (only the "
            "file's name is kept, not its folder)")
        ->check(CLI::Range(0, std::numeric_limits<int32_t>::max()))
        ->type_name("N");
    target->add_flag("--sequence", options->sequence, "the sequence: choose the folder of its point files");
    target->require_option(1);
    command->add_option(
        "--choose", options->choose,
        "answers the chooser: the point file for --key, the folder for --sequence; without it a "
        "terminal asks");
    AddModuleOption(*command, options->modulePath);
    return {command, [options] { return RunBrowse(*options); }};
}

}  // namespace app::cli
