#include "app/jobs/export_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/target_folder.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {

std::vector<EptObject*> TopLevelMeshes(EptDocument* document) {
    std::vector<EptObject*> meshes;
    for (EptObject* object : scene::Objects(document))
        if (object->type == EPT_OBJECT_MESH) meshes.push_back(object);
    return meshes;
}

// The object the request names, or null after its problem.
EptObject* ChooseObject(EptDocument* document, const ExportRequest& request, Problems& problems) {
    if (request.objectName) {
        const std::vector<EptObject*> all = scene::AllObjects(document);
        const auto named = std::find_if(
            all.begin(), all.end(), [&](EptObject* object) { return object->name == *request.objectName; });
        if (named != all.end()) return *named;
        problems.Add(Problem(ProblemKind::ObjectNotFound, Weight::Failure, request.scene)
                         .With(Name::Object, *request.objectName));
        return nullptr;
    }
    std::vector<EptObject*> meshes = TopLevelMeshes(document);
    if (meshes.empty()) {
        problems.Add({ProblemKind::NoMeshObject, Weight::Failure, request.scene});
        return nullptr;
    }
    // All of them under one grouping object: its folder export writes one file each.
    return request.all ? scene::GroupObjects(document, meshes, "all") : meshes.front();
}

// What the journal says of the run: the files written whole, and a problem for each that is not.
std::vector<WrittenPointFile> ReadJournal(Problems& problems) {
    std::vector<std::string> written;  // in the order first written
    std::map<std::string, int> completions;
    for (const WrittenFile& file : WriteJournal()) {
        if (!file.complete) {
            problems.Add(write_report::NotWritten(file));
            continue;
        }
        if (completions[file.path]++ == 0) written.push_back(file.path);
    }
    std::vector<WrittenPointFile> files;
    for (const std::string& file : written) {
        files.push_back(ReadBack(file));
        if (completions[file] > 1)
            problems.Add(Problem(ProblemKind::WrittenForObjects, Weight::Failure, file)
                             .With(Figure::Objects, completions[file]));
    }
    return files;
}

// Mesh objects without points get no file, and the module passes over them quietly.
void TellObjectsWithoutPoints(EptObject* target, Problems& problems) {
    std::vector<EptObject*> meshes;
    if (target->type == EPT_OBJECT_MESH) meshes.push_back(target);
    for (EptObject* child : scene::Children(target))
        if (target->type == EPT_OBJECT_GROUP && child->type == EPT_OBJECT_MESH) meshes.push_back(child);
    if (meshes.empty()) {
        problems.Add({ProblemKind::GroupWithoutMeshes, Weight::Failure, target->name});
        return;
    }
    for (EptObject* mesh : meshes)
        if (scene::Points(mesh).empty())
            problems.Add({ProblemKind::ObjectWithoutPoints, Weight::Failure, mesh->name});
}

// The files the command will write for target into the answer, as the module names them: a mesh's
// chosen file with the suffix "ept", a group's mesh children's names in the chosen folder. Names
// that no file name can hold are problems, and then nothing is run.
bool PlanTargets(EptObject* target, const std::optional<std::string>& answer,
                 std::vector<std::string>& targets, Problems& problems) {
    namespace fs = std::filesystem;
    if (target->type != EPT_OBJECT_GROUP) {
        if (answer)
            targets.push_back(
                (fs::path(*answer).parent_path() /
                 GateFileNameWithSuffix(fs::path(*answer).filename().string(), PointFileSuffix).component)
                    .string());
        return true;
    }
    bool named = true;
    for (EptObject* child : scene::Children(target)) {
        if (child->type != EPT_OBJECT_MESH) continue;
        const GatedName gated = GateFileNameWithSuffix(child->name, PointFileSuffix);
        if (!gated) {
            problems.Add(NameProblem(gated, child->name));
            named = false;
        } else if (answer) {
            targets.push_back((fs::path(*answer) / gated.component).string());
        }
    }
    return named;
}

}  // namespace

Exported Export(EptDocument* document, const ExportRequest& request, Problems& problems) {
    EptObject* target = ChooseObject(document, request, problems);
    if (!target) return {};
    scene::SetActiveObject(document, target);

    // As a host's menu asks before it offers the command.
    const std::optional<int32_t> state = registry::QueryCommandState(ExportCommandId, document);
    if (!state) {
        problems.Add(
            Problem(ProblemKind::NoCommand, Weight::Failure).With(Figure::CommandId, ExportCommandId));
        return {};
    }
    if (*state != EPT_COMMAND_ENABLED) {
        problems.Add(Problem(ProblemKind::CannotExport, Weight::Failure, target->name)
                         .With(Figure::ObjectType, target->type));
        return {};
    }

    // A chooser answers full paths.
    const std::optional<std::string> answer =
        request.output ? std::optional<std::string>(AbsolutePath(*request.output)) : std::nullopt;
    std::vector<std::string> targets;
    if (!PlanTargets(target, answer, targets, problems)) return {};
    CommandInputs inputs;
    inputs.Add(request.scene, InputRole::Scene);
    for (const std::string& file : targets)
        if (!inputs.AllowWrite(file, problems)) return {};

    if (answer) {
        // As a chooser's "new folder" button would: a group's folder, or the folder of a mesh's file.
        const std::string folder = target->type == EPT_OBJECT_GROUP
                                       ? *answer
                                       : std::filesystem::path(*answer).parent_path().string();
        if (!folder.empty() && !MakeTargetFolder(folder, problems)) return {};
        choosers::QueueAnswer(*answer);
    }
    // Without -o a terminal asks; anywhere else the chooser is cancelled.
    const std::size_t requestsBefore = choosers::Requests().size();
    ClearWriteJournal();
    registry::RunCommand(ExportCommandId, document);

    const auto& requests = choosers::Requests();
    if (requests.size() == requestsBefore || !requests.back().confirmed) {
        problems.Add(Problem(ProblemKind::NothingChosen, Weight::Failure, target->name)
                         .With(Figure::Folder, target->type == EPT_OBJECT_GROUP));
        return {};
    }
    Exported exported{ReadJournal(problems)};
    TellObjectsWithoutPoints(target, problems);
    return exported;
}

}  // namespace app::jobs
