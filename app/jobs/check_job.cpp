/*
 * Runs the registered track filler on a folder inside a scene and turns the track it leaves into a
 * report. Check turns away a folder of the wrong kind, makes sure the folder can be listed, picks
 * or makes a mesh, queues the folder as the chooser's answer and runs the command. The keys of the
 * new track then give the play order that cache_check::Analyze holds against the disk. Failures go
 * into problems and yield no report. For a folder of object folders, ObjectFolders finds the
 * sub-folders and MeshOfFolder the mesh belonging to one of them.
 */
#include "app/jobs/check_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>
#include "app/files/absolute_path.h"
#include "app/files/name_gate.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/convert_all_objects_job.h"
#include "app/jobs/folder_holds.h"
#include "app/scene/key_order.h"
#include "app/scene/owned_document.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/folders.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {}  // namespace

std::vector<std::string> ObjectFolders(const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) return {};
    std::vector<std::string> folders;
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder) {
            // One point file here settles it, even after sub-folders were collected: a.ept beside
            // sub/b.ept gives an empty result, not sub.
            if (filler_rules::TakesFile(entry.name)) return {};
            continue;
        }
        std::vector<FolderEntry> inside;
        const std::string path = (std::filesystem::path(folder) / entry.name).string();
        // Only files directly inside count, and a sub-folder that cannot be listed is passed over
        // without a problem.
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
        // The mesh name takes the route from object name to gated folder name before it is
        // compared, so a raw name the gate alters can still match. A name the gate refuses matches
        // nothing, and of two equal names the first mesh wins.
        const GatedName folder = GateFolderName(FrameObjectName(mesh->name, documentFile));
        if (folder && folder.component == name) return mesh;
    }
    return nullptr;
}

std::vector<std::string> TrackPlayOrder(EptNode* track) {
    if (scene::Children(track).empty()) return {};
    std::vector<std::string> order;
    // The index in this list becomes the key's frame in Analyze, so no key may be dropped or moved
    // here.
    for (EptNode* key : scene::KeysInTimeOrder(scene::Children(track).front()))
        order.push_back(scene::Parameter(key, PathParameter));
    return order;
}

bool CheckCheckRequest(const CheckRequest& request, Problems& problems) {
    const FolderHolds holds = WhatFolderHolds(request.folder);
    // A folder with both kinds of file passes, and so does one with neither.
    if (holds.pointFiles > 0 || holds.objFiles == 0) return true;
    problems.Add({ProblemKind::CheckOfObjFiles, Weight::BadRequest, request.folder});
    return false;
}

std::optional<cache_check::Report> Check(const CheckRequest& request, Problems& problems) {
    if (!CheckCheckRequest(request, problems)) return std::nullopt;
    // A chooser answers a full path, as a real one does.
    const std::string folder = AbsolutePath(request.folder);
    std::vector<FolderEntry> entries;
    // The entries go unused: listing first keeps the filler from adding a track to the caller's
    // scene for a folder that cannot be read.
    if (!ListFolder(folder, entries)) {
        std::error_code ignored;
        problems.Add({!std::filesystem::exists(folder, ignored)         ? ProblemKind::NoSuchFolder
                      : !std::filesystem::is_directory(folder, ignored) ? ProblemKind::NotAFolder
                                                                        : ProblemKind::FolderUnreadable,
                      Weight::Failure, request.folder});
        return std::nullopt;
    }
    // The scene the filler runs on: the first mesh of the mesh scene, or a mesh of one point.
    scene::OwnedDocument own;
    EptDocument* document = request.meshScene;
    EptObject* mesh = nullptr;
    if (document) {
        const std::vector<EptObject*> meshes = scene::MeshObjects(document);
        mesh = request.mesh ? request.mesh : meshes.empty() ? nullptr : meshes.front();
        if (!mesh) {
            problems.Add({ProblemKind::NoMeshObject, Weight::Failure, request.meshFile});
            return std::nullopt;
        }
    } else {
        // own lives until Check returns because document and mesh point into it.
        own.reset(scene::CreateDocument());
        document = own.get();
        mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "check", {{0.0f, 0.0f, 0.0f}});
    }
    scene::SetActiveObject(document, mesh);
    // Tells a new track from older ones: with 2 tracks before and still 2 after, the order stays
    // empty instead of coming from the old second track.
    const std::size_t tracksBefore = scene::Tracks(mesh).size();
    // The answer must be waiting before the command runs, since the filler asks for its folder
    // while running.
    choosers::QueueAnswer(folder);
    if (!registry::RunCommand(TrackFillerCommandId, document)) {
        problems.Add(Problem(ProblemKind::NoCommand, Weight::Failure, request.module)
                         .With(Figure::CommandId, TrackFillerCommandId));
        return std::nullopt;
    }
    const std::vector<std::string> order = scene::Tracks(mesh).size() > tracksBefore
                                               ? TrackPlayOrder(scene::Tracks(mesh).back())
                                               : std::vector<std::string>();
    std::optional<int32_t> meshPoints;
    // Only a caller's mesh gives a count to compare with; the one-point mesh made above says
    // nothing about the files.
    if (request.meshScene) meshPoints = static_cast<int32_t>(scene::Points(mesh).size());
    cache_check::Report report;
    std::string error;
    if (!cache_check::Analyze(folder, order, meshPoints, report, error)) {
        problems.Add({ProblemKind::FolderUnreadable, Weight::Failure, request.folder});
        return std::nullopt;
    }
    return report;
}

}  // namespace app::jobs
