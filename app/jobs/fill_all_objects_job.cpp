/*
 * Walks the document's mesh objects, pairs each with the sub-folder of its gated name and hands
 * the pair to FillTrack, then saves the document once at the end. Objects without a folder are
 * gathered into a single problem, while one refused fill ends the whole job before the save.
 */
#include "app/jobs/fill_all_objects_job.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/files/name_gate.h"
#include "app/jobs/convert_all_objects_job.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"

namespace app::jobs {

FilledAll FillAllObjectsAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                                Problems& problems) {
    std::error_code error;
    // Checked here because FillTrack sees just the sub-folders: a wrong parent folder would
    // otherwise look like every object lacking its own.
    if (!std::filesystem::is_directory(request.cacheFolder, error)) {
        problems.Add({std::filesystem::exists(request.cacheFolder, error) ? ProblemKind::NotAFolder
                                                                          : ProblemKind::NoSuchFolder,
                      Weight::Failure, request.cacheFolder});
        return {};
    }
    const std::vector<EptObject*> meshes = scene::MeshObjects(document);
    if (meshes.empty()) {
        problems.Add({ProblemKind::NoMeshObject, Weight::Failure, request.scene});
        return {};
    }
    FilledAll done;
    Problem withoutFolder(ProblemKind::ObjectsWithoutFolder, Weight::Warning, request.cacheFolder);
    for (EptObject* mesh : meshes) {
        const GatedName name = GateFolderName(FrameObjectName(mesh->name, request.scene));
        const std::string folder =
            name ? (std::filesystem::path(request.cacheFolder) / name.component).string() : "";
        if (!name || !std::filesystem::is_directory(folder, error)) {
            withoutFolder.With(Name::Object, mesh->name);
            continue;
        }
        // The copy keeps the other options; its object field takes precedence over objectName in
        // FillTrack.
        FillRequest one = request;
        one.cacheFolder = folder;
        one.object = mesh;
        std::optional<FilledTrack> made = FillTrack(document, one, problems);
        // The answer is empty, though tracks made for earlier meshes stay in the document, which
        // is not saved.
        if (!made) return {};
        done.tracks.push_back(std::move(*made));
    }
    if (!withoutFolder.names.empty()) {
        // With three meshes and one folder missing, this stays a warning with the figures 1, 3 and
        // 2; with all three missing, it is a failure.
        if (done.tracks.empty()) withoutFolder.weight = Weight::Failure;
        problems.Add(
            std::move(withoutFolder.With(Figure::Objects, static_cast<double>(withoutFolder.names.size()))
                          .With(Figure::Meshes, static_cast<double>(meshes.size()))
                          .With(Figure::Filled, static_cast<double>(done.tracks.size()))));
    }
    // From here on the tracks are returned even when the save is refused or fails, and saved stays
    // false.
    if (done.tracks.empty() || !SavesOverNoInput(document, request.scene, target, problems)) return done;
    std::string saveError;
    done.saved = SaveScene(document, target, saveError);
    if (!done.saved)
        problems.Add(Problem(ProblemKind::SceneNotSaved, Weight::Failure, target).Because(saveError));
    return done;
}

}  // namespace app::jobs
