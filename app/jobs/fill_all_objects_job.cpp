#include "app/jobs/fill_all_objects_job.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/jobs/obj_source_folder.h"
#include "app/jobs/write_report.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"

namespace app::jobs {

Outcome FillAllObjectsAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                              std::ostream& out, std::ostream& err) {
    std::error_code error;
    if (!std::filesystem::is_directory(request.cacheFolder, error)) {
        err << "ept: " << ShownName(request.cacheFolder) << ": "
            << (std::filesystem::exists(request.cacheFolder, error) ? "is not a folder" : "no such folder")
            << "\n";
        return Outcome::Failed;
    }
    const std::vector<EptObject*> meshes = scene::MeshObjects(document);
    if (meshes.empty()) {
        err << "ept: " << ShownName(request.scene) << ": holds no mesh object\n";
        return Outcome::Failed;
    }
    std::vector<FilledTrack> filled;
    std::vector<std::string> withoutFolder;
    for (EptObject* mesh : meshes) {
        const GatedName name = GateFolderName(mesh->name);
        const std::string folder =
            name ? (std::filesystem::path(request.cacheFolder) / name.component).string() : "";
        if (!name || !std::filesystem::is_directory(folder, error)) {
            withoutFolder.push_back(ShownName(mesh->name.empty() ? "(unnamed object)" : mesh->name));
            continue;
        }
        FillRequest one = request;
        one.cacheFolder = folder;
        one.object = mesh;
        FilledTrack made;
        if (!FillTrack(document, one, made, err)) return Outcome::Failed;
        filled.push_back(made);
    }
    if (!withoutFolder.empty())
        err << "ept: " << request.cacheFolder << ": no folder of its name for "
            << write_report::Counted(withoutFolder.size(), "mesh object") << " of " << meshes.size() << ": "
            << Joined(withoutFolder) << (filled.empty() ? "; nothing filled" : "; not filled") << "\n";
    if (filled.empty()) return Outcome::Failed;
    for (const FilledTrack& made : filled) PrintFilledTrack(out, made);
    if (!SavesOverNoInput(document, request.scene, target, err)) return Outcome::Failed;
    std::string saveError;
    if (!SaveScene(document, target, saveError)) {
        err << "ept: " << saveError << "\n";
        return Outcome::Failed;
    }
    return Outcome::Done;
}

}  // namespace app::jobs
