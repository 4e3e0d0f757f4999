#include "app/jobs/convert_all_objects_job.h"

#include <filesystem>
#include <map>
#include <vector>

#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/jobs/export_command.h"
#include "app/jobs/obj_source_folder.h"
#include "app/jobs/write_report.h"
#include "app/scene/document_read_ahead.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

std::string Shown(EptObject* object) {
    return object->name.empty() ? "(unnamed object)" : ShownName(object->name);
}

struct Run {
    std::string target;
    std::vector<std::string> written, skipped, failed;
    std::map<std::string, std::vector<std::string>> sourcesOf;  // point file: what was written into it
    std::size_t objects = 0;
    bool noExportCommand = false;
    CommandInputs inputs;  // the OBJ files converted
};

// Exports one mesh object of a loaded OBJ file as the point file of its frame.
void ExportObject(Run& run, EptDocument* document, EptObject* mesh, const std::string& source,
                  const std::string& number, std::ostream& err) {
    ++run.objects;
    const std::string about = ShownName(source) + ": " + Shown(mesh);
    if (scene::Points(mesh).empty()) {
        run.skipped.push_back(about + " (has no points)");
        return;
    }
    const GatedName folderName = GateFolderName(mesh->name);
    if (!folderName) {
        run.skipped.push_back(about + " (" + RefusalReason(folderName.refusal) + ")");
        return;
    }
    const std::string& name = folderName.component;
    const std::string folder = (fs::path(run.target) / name).string();
    if (!MakeTargetFolder(folder, err)) {
        run.failed.push_back(about + " (no folder " + ShownName(folder) + ")");
        return;
    }
    const std::string file =
        (fs::path(folder) / (name + "_" + number + "." + std::string(PointFileSuffix))).string();
    if (const CommandInputs::Input* input = run.inputs.WrittenBy(file)) {
        run.failed.push_back(ShownName(file) + " (" + CommandInputs::Refusal(input->path, input->role) + ")");
        return;
    }
    scene::SetActiveObject(document, mesh);
    const ExportRun exported = ExportActiveObjectTo(document, file);
    switch (exported.result) {
        case ExportResult::NoCommand: run.noExportCommand = true; return;
        case ExportResult::NotEnabled:
            run.failed.push_back(ShownName(file) + " (the export command is not enabled for " + Shown(mesh) +
                                 ")");
            return;
        case ExportResult::WroteNothing:
            run.failed.push_back(ShownName(file) + " (the export command wrote nothing)");
            return;
        case ExportResult::Written: break;
    }
    const WrittenFile& written = *exported.file;
    if (!written.complete) {
        run.failed.push_back(ShownName(written.path) + " (" + write_report::Failure(written) + ")");
        return;
    }
    std::vector<std::string>& into = run.sourcesOf[written.path];
    if (into.empty()) run.written.push_back(written.path);
    into.push_back(about);
}

}  // namespace

std::optional<std::string> FrameNumberText(std::string_view objFileName) {
    const std::size_t dot = objFileName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? objFileName : objFileName.substr(0, dot);
    const std::size_t underscore = stem.rfind('_');
    const std::string_view text = underscore == std::string_view::npos ? stem : stem.substr(underscore + 1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::string(text);
}

Outcome ConvertAllObjects(const std::string& source, const std::string& target, std::ostream& out,
                          std::ostream& err, std::size_t jobs) {
    const std::optional<ObjSourceListing> listing = ListObjSource(source, err);
    if (!listing) return Outcome::Failed;
    Run run;
    run.target = target;
    for (const auto& [name, why] : listing->passedOver)
        run.skipped.push_back(ShownName(name) + " (" + why + ")");
    if (listing->converted.empty()) {
        err << "ept: " << ShownName(source) << ": no .obj files"
            << (run.skipped.empty() ? "" : "; skipped: " + Joined(run.skipped)) << "\n";
        return Outcome::Failed;
    }
    if (!MakeTargetFolder(target, err)) return Outcome::Failed;

    const std::size_t total = listing->converted.size();
    std::size_t done = 0;
    std::vector<std::string> frames;      // the files loaded, in their order
    std::vector<std::string> unnumbered;  // the files passed over for their names, told together
    for (const std::string& name : listing->converted)
        if (FrameNumberText(name)) frames.push_back(name);
    for (const std::string& name : frames)
        run.inputs.Add((fs::path(source) / name).string(), InputRole::SourceFile);
    DocumentReadAhead readAhead = ReadAheadForJobs(SourceFiles(source, frames), jobs, memory::AheadMemory());
    for (const std::string& name : listing->converted) {
        messages::ShowStatus("converting: " + std::to_string(++done) + " of " +
                             write_report::Counted(total, "OBJ file"));
        const std::optional<std::string> number = FrameNumberText(name);
        if (!number) {
            unnumbered.push_back(name);
            continue;
        }
        std::string error;
        EptDocument* document = readAhead.Load((fs::path(source) / name).string(), &error);
        if (!document) {
            run.skipped.push_back(ShownName(name) + " (" + error + ")");
            continue;
        }
        const std::vector<EptObject*> meshes = scene::MeshObjects(document);
        if (meshes.empty()) run.skipped.push_back(ShownName(name) + " (holds no mesh object)");
        for (EptObject* mesh : meshes) {
            ExportObject(run, document, mesh, name, *number, err);
            if (run.noExportCommand) break;
        }
        scene::FreeDocument(document);
        if (run.noExportCommand) {
            messages::ClearStatus();
            err << "ept: the module registered no export command\n";
            return Outcome::Failed;
        }
    }
    messages::ClearStatus();
    // A folder of frames named wave1.obj, wave2.obj, ... would otherwise repeat the reason for each.
    if (unnumbered.size() == 1)
        run.skipped.push_back(ShownName(unnumbered.front()) +
                              " (its name does not end in \"_\" and a number, as frames do)");
    else if (unnumbered.size() > 1)
        run.skipped.push_back(ShownName(unnumbered.front()) + " and " +
                              write_report::Counted(unnumbered.size() - 1, "other file") +
                              " (their names do not end in \"_\" and a number, as frames do)");

    // Two objects or two files whose names come to one point file: only the later one's points are left.
    for (const auto& [file, sources] : run.sourcesOf)
        for (std::size_t i = 0; i + 1 < sources.size(); ++i)
            run.failed.push_back(ShownName(file) + " (" + sources[i] + " overwritten by " + sources.back() +
                                 ")");

    const std::size_t objFiles = listing->converted.size() + listing->passedOver.size();
    const std::string counts = write_report::Counted(objFiles, "OBJ file") + ", " +
                               write_report::Counted(run.objects, "mesh object") + ", " +
                               write_report::Counted(run.written.size(), "point file") + " written";
    const bool whole = run.skipped.empty() && run.failed.empty();
    return TellConverted(source, run.written, counts, run.skipped, run.failed, whole, out, err);
}

}  // namespace app::jobs
