#include "app/jobs/export_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/jobs/write_report.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {

std::string Shown(EptObject* object) { return object->name.empty() ? "(unnamed object)" : object->name; }

std::string KindOf(EptObject* object) {
    switch (object->type) {
        case EPT_OBJECT_MESH: return "a mesh object";
        case EPT_OBJECT_GROUP: return "a grouping object";
        default: return "an object of type " + std::to_string(object->type);
    }
}

std::vector<EptObject*> TopLevelMeshes(EptDocument* document) {
    std::vector<EptObject*> meshes;
    for (EptObject* object : scene::Objects(document))
        if (object->type == EPT_OBJECT_MESH) meshes.push_back(object);
    return meshes;
}

// The object the request names, or null after one line on err.
EptObject* ChooseObject(EptDocument* document, const ExportRequest& request, std::ostream& err) {
    if (request.objectName) {
        const std::vector<EptObject*> all = scene::AllObjects(document);
        const auto named = std::find_if(
            all.begin(), all.end(), [&](EptObject* object) { return object->name == *request.objectName; });
        EptObject* found = named == all.end() ? nullptr : *named;
        if (!found)
            err << "ept: " << ShownName(request.scene) << ": no object named \"" << *request.objectName
                << "\"\n";
        return found;
    }
    std::vector<EptObject*> meshes = TopLevelMeshes(document);
    if (meshes.empty()) {
        err << "ept: " << ShownName(request.scene) << ": holds no mesh object\n";
        return nullptr;
    }
    // All of them under one grouping object: its folder export writes one file each.
    return request.all ? scene::GroupObjects(document, meshes, "all") : meshes.front();
}

// What the journal says of the run; true when every file it names was written whole.
bool ReportWrites(std::ostream& out, std::ostream& err) {
    bool whole = true;
    std::vector<std::string> written;  // in the order first written
    std::map<std::string, int> completions;
    for (const WrittenFile& file : WriteJournal()) {
        if (!file.complete) {
            // The host has named a file that did not open, and why: a second line would only repeat it.
            if (!file.failedOpenReported)
                err << "ept: " << ShownName(file.path) << ": " << write_report::Failure(file) << "\n";
            whole = false;
            continue;
        }
        if (completions[file.path]++ == 0) written.push_back(file.path);
    }
    for (const std::string& file : written) {
        write_report::PrintWritten(out, file);
        if (completions[file] > 1) {
            err << "ept: " << ShownName(file) << ": written for " << completions[file]
                << " objects of one name; it holds the last one's points\n";
            whole = false;
        }
    }
    return whole;
}

// Mesh objects without points get no file, and the module passes over them quietly.
bool ReportObjectsWithoutPoints(EptObject* target, std::ostream& err) {
    std::vector<EptObject*> meshes;
    if (target->type == EPT_OBJECT_MESH) meshes.push_back(target);
    for (EptObject* child : scene::Children(target))
        if (target->type == EPT_OBJECT_GROUP && child->type == EPT_OBJECT_MESH) meshes.push_back(child);
    if (meshes.empty()) {
        err << "ept: " << Shown(target) << ": holds no mesh object; nothing written\n";
        return false;
    }
    bool whole = true;
    for (EptObject* mesh : meshes) {
        if (!scene::Points(mesh).empty()) continue;
        err << "ept: " << Shown(mesh) << ": has no points; no file written\n";
        whole = false;
    }
    return whole;
}

}  // namespace

Outcome Export(EptDocument* document, const ExportRequest& request, std::ostream& out, std::ostream& err) {
    EptObject* target = ChooseObject(document, request, err);
    if (!target) return Outcome::Failed;
    scene::SetActiveObject(document, target);

    // As a host's menu asks before it offers the command.
    const std::optional<int32_t> state = registry::QueryCommandState(ExportCommandId, document);
    if (!state) {
        err << "ept: the module registered no export command\n";
        return Outcome::Failed;
    }
    if (*state != EPT_COMMAND_ENABLED) {
        err << "ept: " << Shown(target) << ": cannot be exported: it is " << KindOf(target) << "\n";
        return Outcome::Failed;
    }

    if (request.output) {
        // A chooser answers full paths.
        const std::string answer = AbsolutePath(*request.output);
        // As a chooser's "new folder" button would: a group's folder, or the folder of a mesh's file.
        const std::string folder =
            target->type == EPT_OBJECT_GROUP ? answer : std::filesystem::path(answer).parent_path().string();
        if (!folder.empty() && !MakeTargetFolder(folder, err)) return Outcome::Failed;
        choosers::QueueAnswer(answer);
    }
    // Without -o a terminal asks; anywhere else the chooser is cancelled.
    const std::size_t requestsBefore = choosers::Requests().size();
    ClearWriteJournal();
    registry::RunCommand(ExportCommandId, document);

    const auto& requests = choosers::Requests();
    if (requests.size() == requestsBefore || !requests.back().confirmed) {
        err << "ept: " << Shown(target) << ": no "
            << (target->type == EPT_OBJECT_GROUP ? "folder" : "point file")
            << " chosen, nothing written (name one with -o)\n";
        return Outcome::Failed;
    }
    const bool written = ReportWrites(out, err);
    const bool allHadPoints = ReportObjectsWithoutPoints(target, err);
    return DoneIf(written && allHadPoints);
}

}  // namespace app::jobs
