/*
 * Turns a folder of OBJ frames into one folder of numbered point files per mesh object, by making
 * each mesh active and running the export command on it. ConvertAllObjects first goes through the
 * listed names to settle the number width and the set of input files, then loads the numbered
 * files in turn and passes their meshes to ExportObject. Width and inputs must be complete before
 * the first export, since output names and the overwrite check depend on them. Results gather in
 * one Run, which is summed up at the end.
 */
#include "app/jobs/convert_all_objects_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/target_folder.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/export_command.h"
#include "app/jobs/obj_source_folder.h"
#include "app/scene/document_read_ahead.h"
#include "app/scene/obj_document.h"
#include "app/scene/owned_document.h"
#include "app/services/binary_files.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// The state of one conversion, handed by reference from file to file and object to object. The
// order within each sourcesOf list is the order of writing, so its last entry is the object whose
// points remain in the file.
struct Run {
    std::string target;
    Converted converted;
    std::vector<Problem> skipped, failed;
    std::map<std::string, std::vector<Problem>> sourcesOf;  // point file: the objects written into it
    std::size_t objects = 0;
    std::size_t width = 0;  // of every frame's number, the longest one's
    // Ends the whole run, unlike the entries in skipped and failed, which cost one object or file.
    bool noExportCommand = false;
    CommandInputs inputs;  // the OBJ files converted
};

// A part about one object of an OBJ file.
Problem ObjectPart(ProblemKind kind, const std::string& source, EptObject* mesh) {
    return Problem(kind, Weight::Failure, source).With(Name::Object, mesh->name);
}

// Exports one mesh object of a loaded OBJ file as the point file of its frame.
void ExportObject(Run& run, EptDocument* document, EptObject* mesh, const std::string& source,
                  const FrameNumber& frame, Problems& problems) {
    // Counted before any check, so the total also covers objects that are skipped or fail below.
    ++run.objects;
    if (scene::Points(mesh).empty()) {
        run.skipped.push_back(ObjectPart(ProblemKind::ObjectWithoutPoints, source, mesh));
        return;
    }
    const std::string objectName = FrameObjectName(mesh->name, source);
    // An empty name leaves the separator in front, which substr(1) drops: digits "7" at width 3
    // become "007.ept". The "_" is put back when the file's path is joined.
    const std::string number =
        filler_rules::NumberedFileName("", frame.digits, run.width, PointFileSuffix).substr(1);
    // One name serves both the folder and the files in it, so it has to pass both gates. The 1
    // stands for the "_": with "0012.ept" the file name is 9 characters longer than the object's.
    GatedName folderName = GateFolderName(objectName);
    // The file in it is named after the object too, with its number and suffix.
    if (folderName) folderName = GateFileName(objectName, 1 + number.size());
    if (!folderName) {
        run.skipped.push_back(
            ObjectPart(ProblemKind::NameRefused, source, mesh).Because(RefusalReason(folderName.refusal)));
        return;
    }
    const std::string& name = folderName.component;
    const std::string folder = (fs::path(run.target) / name).string();
    if (!MakeTargetFolder(folder, problems)) {
        run.failed.push_back(
            ObjectPart(ProblemKind::NoObjectFolder, source, mesh).With(Name::Folder, folder));
        return;
    }
    const std::string file = (fs::path(folder) / (name + "_" + number)).string();
    // Has to come before the export, because afterwards the frame would already be overwritten.
    // The inputs hold every numbered frame, so one that is still to be loaded is protected too.
    if (const CommandInputs::Input* input = run.inputs.WrittenBy(file)) {
        run.failed.push_back(Problem(ProblemKind::OutputIsInput, Weight::Failure, file)
                                 .With(Name::Input, input->path)
                                 .With(Figure::Role, static_cast<double>(input->role)));
        return;
    }
    // The export is given only the document and takes its active object, so the mesh must be made
    // active first.
    scene::SetActiveObject(document, mesh);
    const ExportRun exported = ExportActiveObjectTo(document, file);
    switch (exported.result) {
        // The caller sees the flag and stops; the other results cost only this object.
        case ExportResult::NoCommand: run.noExportCommand = true; return;
        case ExportResult::NotEnabled:
            run.failed.push_back(
                Problem(ProblemKind::ExportNotEnabled, Weight::Failure, file).With(Name::Object, mesh->name));
            return;
        case ExportResult::WroteNothing:
            run.failed.push_back({ProblemKind::ExportWroteNothing, Weight::Failure, file});
            return;
        case ExportResult::Written: break;
    }
    // The file may be dereferenced here because every result but Written has returned above.
    const WrittenFile& written = *exported.file;
    if (!written.complete) {
        run.failed.push_back(write_report::NotWritten(written));
        return;
    }
    // A path enters the written list once, however many objects come to it. The part added for
    // each object is told only if a later object replaces its points.
    std::vector<Problem>& into = run.sourcesOf[written.path];
    if (into.empty()) run.converted.written.push_back(ReadBack(written.path));
    into.push_back(ObjectPart(ProblemKind::NotConverted, source, mesh));
}

// Exports every mesh of one OBJ file of the source; false when the module has no export command.
bool ExportFile(Run& run, DocumentReadAhead& readAhead, const std::string& source, const std::string& name,
                const FrameNumber& number, Problems& problems) {
    std::string error;
    const scene::OwnedDocument document(readAhead.Load((fs::path(source) / name).string(), &error));
    if (!document) {
        // An unreadable file is one skipped part and still returns true, since false is kept for
        // the missing command.
        run.skipped.push_back(Problem(ProblemKind::NotLoaded, Weight::Failure, name).Because(error));
        return true;
    }
    const std::vector<EptObject*> meshes = scene::MeshObjects(document.get());
    if (meshes.empty()) run.skipped.push_back({ProblemKind::NoMeshObject, Weight::Failure, name});
    for (EptObject* mesh : meshes) {
        ExportObject(run, document.get(), mesh, name, number, problems);
        if (run.noExportCommand) break;
    }
    return !run.noExportCommand;
}

}  // namespace

std::optional<FrameNumber> FrameNumberOf(std::string_view objFileName) {
    const std::optional<filler_rules::StemNumber> number =
        filler_rules::NumberEndingStem(filler_rules::StemOf(objFileName), true);
    // "walk_-1": a sign before the digits makes them no frame's number.
    if (!number || number->name.ends_with('-') || number->name.ends_with('+')) return std::nullopt;
    // Copied into strings, so the result does not depend on the caller's text. "walk_0012.obj"
    // gives the name "walk" and the digits "0012", leading zeros kept.
    return FrameNumber{std::string(number->name), std::string(number->digits)};
}

std::string FrameObjectName(std::string_view objectName, std::string_view objFileName) {
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name. In
    // "in/walk_0002.obj" the slash is at 2, so the name starts at 3.
    const std::string_view fileName = objFileName.substr(objFileName.rfind('/') + 1);
    // Only an object named exactly like its file's stem is renamed: "walk_0002" in walk_0002.obj
    // becomes "walk", while "arm" stays "arm".
    if (objectName != filler_rules::StemOf(fileName)) return std::string(objectName);
    const std::optional<FrameNumber> number = FrameNumberOf(fileName);
    return number ? number->name : std::string(objectName);
}

std::optional<std::string> FrameNumberText(std::string_view objFileName) {
    const std::optional<FrameNumber> number = FrameNumberOf(objFileName);
    return number ? std::optional<std::string>(number->digits) : std::nullopt;
}

Converted ConvertAllObjects(const std::string& source, const std::string& target, Problems& problems,
                            std::size_t jobs) {
    // The target folder is made last, so a refused request or a source that cannot be listed
    // leaves no new folder behind.
    if (!CheckConvertRequest(source, target, problems)) return {};
    const std::optional<ObjSourceListing> listing = ListObjSource(source, problems);
    if (!listing || !MakeTargetFolder(target, problems)) return {};
    Run run;
    run.target = target;
    run.skipped = listing->passedOver;

    const std::size_t total = listing->converted.size();
    std::size_t done = 0;
    std::vector<std::string> frames;      // the files loaded, in their order
    std::vector<std::string> unnumbered;  // the files passed over for their names, told together
    // This pass reads names only. With walk1.obj and walk250.obj the width becomes 3, which the
    // first file's output already needs.
    for (const std::string& name : listing->converted)
        if (const std::optional<FrameNumber> number = FrameNumberOf(name)) {
            frames.push_back(name);
            run.width = std::max(run.width, number->digits.size());
        }
    for (const std::string& name : frames)
        run.inputs.Add((fs::path(source) / name).string(), InputRole::SourceFile);
    // Given just the numbered files, in the order the loop below loads them; the others are never
    // loaded.
    DocumentReadAhead readAhead = ReadAheadForJobs(SourceFiles(source, frames), jobs, memory::AheadMemory());
    for (const std::string& name : listing->converted) {
        // Unnumbered files count as done too, so the progress ends at the total.
        messages::ShowStatus("converting: " + std::to_string(++done) + " of " + std::to_string(total) +
                             (total == 1 ? " OBJ file" : " OBJ files"));
        const std::optional<FrameNumber> number = FrameNumberOf(name);
        if (!number) {
            // Gathered into a single part that names the first file and counts the rest: 250 such
            // files give the figure 249.
            unnumbered.push_back(name);
        } else if (!ExportFile(run, readAhead, source, name, *number, problems)) {
            messages::ClearStatus();
            problems.Add(
                Problem(ProblemKind::NoCommand, Weight::Failure).With(Figure::CommandId, ExportCommandId));
            // The parts gathered so far are dropped, and the missing command is the one failure
            // told here.
            return {};
        }
    }
    messages::ClearStatus();
    // A folder of frames named wave1.obj, wave2.obj, ... would otherwise repeat the reason for each.
    if (!unnumbered.empty())
        run.skipped.push_back(Problem(ProblemKind::NotNumberedFrame, Weight::Failure, unnumbered.front())
                                  .With(Figure::Files, static_cast<double>(unnumbered.size() - 1)));

    // Two objects or two files whose names come to one point file: only the later one's points are left.
    for (auto& [file, sources] : run.sourcesOf)
        for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
            // Each earlier source is paired with the last one: sources A, B, C give two losses, A
            // to C and B to C. A file with one source gives none.
            Problem lost(ProblemKind::Overwritten, Weight::Failure, file);
            lost.parts = {sources[i], sources.back()};
            run.failed.push_back(std::move(lost));
        }

    // Files the listing passed over are counted as well, since their reasons are among the parts.
    run.converted.objFiles = listing->converted.size() + listing->passedOver.size();
    run.converted.meshObjects = run.objects;
    std::vector<Problem> parts = std::move(run.skipped);
    parts.insert(parts.end(), run.failed.begin(), run.failed.end());
    TellConverted(source, run.converted, std::move(parts), problems);
    return run.converted;
}

}  // namespace app::jobs
