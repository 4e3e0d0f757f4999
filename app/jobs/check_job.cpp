#include "app/jobs/check_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>
#include "app/files/absolute_path.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/convert_all_objects_job.h"
#include "app/scene/key_order.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/folders.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {

// Frees the scene the check made for itself.
struct OwnScene {
    EptDocument* document = nullptr;
    ~OwnScene() {
        if (document) scene::FreeDocument(document);
    }
};

}  // namespace

std::vector<std::string> ObjectFolders(const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) return {};
    std::vector<std::string> folders;
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder) {
            if (filler_rules::TakesFile(entry.name)) return {};
            continue;
        }
        std::vector<FolderEntry> inside;
        const std::string path = (std::filesystem::path(folder) / entry.name).string();
        if (ListFolder(path, inside) &&
            std::any_of(inside.begin(), inside.end(), [](const FolderEntry& file) {
                return !file.isFolder && filler_rules::TakesFile(file.name);
            }))
            folders.push_back(path);
    }
    return folders;
}

EptObject* MeshOfFolder(EptDocument* document, const std::string& documentFile,
                        const std::string& objectFolder) {
    const std::string name = std::filesystem::path(objectFolder).filename().string();
    for (EptObject* mesh : scene::MeshObjects(document)) {
        const GatedName folder = GateFolderName(FrameObjectName(mesh->name, documentFile));
        if (folder && folder.component == name) return mesh;
    }
    return nullptr;
}

std::vector<std::string> TrackPlayOrder(EptNode* track) {
    if (scene::Children(track).empty()) return {};
    std::vector<std::string> order;
    for (EptNode* key : scene::KeysInTimeOrder(scene::Children(track).front()))
        order.push_back(scene::Parameter(key, PathParameter));
    return order;
}

Outcome Check(const CheckRequest& request, cache_check::Report& report, std::ostream& err) {
    // A chooser answers a full path, as a real one does.
    const std::string folder = AbsolutePath(request.folder);
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        std::error_code ignored;
        err << "ept: " << ShownName(request.folder) << ": "
            << (!std::filesystem::exists(folder, ignored)         ? "no such folder"
                : !std::filesystem::is_directory(folder, ignored) ? "is not a folder"
                                                                  : "cannot be listed as a folder")
            << "\n";
        return Outcome::Failed;
    }
    // The scene the filler runs on: the first mesh of the mesh scene, or a mesh of one point.
    OwnScene own;
    EptDocument* document = request.meshScene;
    EptObject* mesh = nullptr;
    if (document) {
        const std::vector<EptObject*> meshes = scene::MeshObjects(document);
        mesh = request.mesh ? request.mesh : meshes.empty() ? nullptr : meshes.front();
        if (!mesh) {
            err << "ept: " << ShownName(request.meshFile) << ": holds no mesh object\n";
            return Outcome::Failed;
        }
    } else {
        document = own.document = scene::CreateDocument();
        mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "check", {{0.0f, 0.0f, 0.0f}});
    }
    scene::SetActiveObject(document, mesh);
    const std::size_t tracksBefore = scene::Tracks(mesh).size();
    choosers::QueueAnswer(folder);
    if (!registry::RunCommand(TrackFillerCommandId, document)) {
        err << "ept: " << ShownName(request.module) << ": the module has no track filler (command "
            << TrackFillerCommandId << ")\n";
        return Outcome::Failed;
    }
    const std::vector<std::string> order = scene::Tracks(mesh).size() > tracksBefore
                                               ? TrackPlayOrder(scene::Tracks(mesh).back())
                                               : std::vector<std::string>();
    std::optional<int32_t> meshPoints;
    if (request.meshScene) meshPoints = static_cast<int32_t>(scene::Points(mesh).size());
    std::string error;
    if (!cache_check::Analyze(folder, order, meshPoints, report, error)) {
        err << "ept: " << ShownName(request.folder) << ": " << error << "\n";
        return Outcome::Failed;
    }
    return Outcome::Done;
}

}  // namespace app::jobs
