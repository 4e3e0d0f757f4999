#include "app/jobs/convert_job.h"
#include "app/files/shown_name.h"
#include "app/services/scene_entries.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/files/command_inputs.h"
#include "app/files/faults.h"
#include "app/files/name_gate.h"
#include "app/files/target_folder.h"
#include "app/jobs/obj_source_folder.h"
#include "app/jobs/renumber_job.h"
#include "app/jobs/write_report.h"
#include "app/scene/document_read_ahead.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/dialogs.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "app/services/values.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// One LoadDocument of the run, as the host saw it.
struct Load {
    std::string file;
    bool loaded = false;
    std::string whyNotLoaded;
    std::string whyNoFile;          // for a document that gives no point file
    std::size_t firstJournalEntry;  // the writes after this load are this file's
};

std::string WhyNoFile(EptDocument* document) {
    const std::vector<EptObject*> objects = scene::Objects(document);
    if (objects.empty()) return "holds no objects";
    if (objects.front()->type != EPT_OBJECT_MESH) return "its first object is not a mesh";
    if (scene::Points(objects.front()).empty()) return "its first object has no points";
    return {};
}

// Reading ahead for the converter's loads while it is alive.
class ConverterReadAhead {
public:
    ConverterReadAhead(const std::string& source, const std::vector<std::string>& names, std::size_t jobs)
        : readAhead_(ReadAheadForJobs(SourceFiles(source, names), jobs, memory::AheadMemory())) {
        LoadDocumentsReadAhead(&readAhead_);
    }
    ~ConverterReadAhead() { LoadDocumentsReadAhead(nullptr); }
    ConverterReadAhead(const ConverterReadAhead&) = delete;
    ConverterReadAhead& operator=(const ConverterReadAhead&) = delete;

private:
    DocumentReadAhead readAhead_;
};

// The point files the converter will write are none of the OBJ files it reads, under any name (a
// link in the target folder to a frame would have the frame overwritten); else false after one
// line on err, before anything is written.
bool ConvertsOverNoInput(const std::string& source, const std::string& target,
                         const std::vector<std::string>& names, std::ostream& err) {
    std::error_code error;
    if (!fs::is_directory(target, error)) return true;  // made new: nothing in it yet
    CommandInputs inputs;
    for (const std::string& name : names)
        inputs.Add((fs::path(source) / name).string(), InputRole::SourceFile);
    for (const std::string& name : names) {
        const std::string file =
            (fs::path(target) / GateFileNameWithSuffix(name, PointFileSuffix).component).string();
        if (const CommandInputs::Input* input = inputs.WrittenBy(file)) {
            err << "ept: " << ShownName(file) << ": " << CommandInputs::Refusal(input->path, input->role)
                << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t DefaultConvertJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

Outcome Convert(const std::string& source, const std::string& target, std::ostream& out, std::ostream& err,
                std::size_t jobs) {
    const std::optional<ObjSourceListing> listing = ListObjSource(source, err);
    if (!listing) return Outcome::Failed;
    std::vector<std::string> skipped;
    for (const auto& [name, why] : listing->passedOver) skipped.push_back(ShownName(name) + " (" + why + ")");
    if (listing->converted.empty()) {
        err << "ept: " << ShownName(source) << ": no .obj files"
            << (skipped.empty() ? "" : "; skipped: " + Joined(skipped)) << "\n";
        return Outcome::Failed;
    }
    if (!ConvertsOverNoInput(source, target, listing->converted, err)) return Outcome::Failed;
    if (!MakeTargetFolder(target, err)) return Outcome::Failed;

    if (!registry::RunCommand(ConverterCommandId, nullptr)) {
        err << "ept: the module registered no converter\n";
        return Outcome::Failed;
    }
    EptDialog* dialog = dialogs::OpenDialogOf(ConverterCommandId);
    if (!dialog) {
        err << "ept: the converter's dialog did not open\n";
        return Outcome::Failed;
    }

    std::vector<Load> loads;
    const std::size_t total = listing->converted.size();
    ObserveDocumentLoads([&](const std::string& file, EptDocument* document, const std::string& whyNot) {
        loads.push_back(
            {file, document != nullptr, whyNot, document ? WhyNoFile(document) : "", WriteJournalSize()});
        messages::ShowStatus("converting: " + std::to_string(loads.size()) + " of " +
                             write_report::Counted(total, "OBJ file") + " loaded");
    });
    ClearWriteJournal();
    dialogs::Type(dialog, ConverterSourceField, source);
    dialogs::Type(dialog, ConverterTargetField, target);
    {
        const ConverterReadAhead readAhead(source, listing->converted, jobs);
        dialogs::Press(dialog, ConverterRunButton);
    }
    ObserveDocumentLoads(nullptr);
    messages::ClearStatus();
    if (dialogs::IsOpen(dialog)) dialogs::CloseWindow(dialog);

    // Each OBJ file by its loads, and the journal entries that followed each.
    const std::vector<WrittenFile>& journal = WriteJournal();
    std::vector<std::string> written, failed;
    std::map<std::string, std::vector<std::string>> sourcesOf;  // point file: OBJ files written into it
    // By file name, the first load of each, as the folder lists it: one look-up per file.
    std::unordered_map<std::string, std::size_t> loadOf;
    loadOf.reserve(loads.size());
    for (std::size_t i = 0; i < loads.size(); ++i)
        loadOf.emplace(fs::path(loads[i].file).filename().string(), i);
    for (const std::string& name : listing->converted) {
        const auto found = loadOf.find(name);
        const auto load =
            found == loadOf.end() ? loads.end() : loads.begin() + static_cast<std::ptrdiff_t>(found->second);
        if (load == loads.end()) {
            skipped.push_back(name + " (not converted)");
            continue;
        }
        if (!load->loaded) {
            skipped.push_back(ShownName(name) + " (" + load->whyNotLoaded + ")");
            continue;
        }
        const std::size_t next = load + 1 == loads.end() ? journal.size() : (load + 1)->firstJournalEntry;
        if (load->firstJournalEntry == next) {
            skipped.push_back(ShownName(name) + " (" +
                              (load->whyNoFile.empty() ? "no point file" : load->whyNoFile) + ")");
            continue;
        }
        const WrittenFile& file = journal[next - 1];
        if (!file.complete) {
            failed.push_back(ShownName(file.path) + " (" + write_report::Failure(file) + ")");
            continue;
        }
        std::vector<std::string>& into = sourcesOf[file.path];
        if (into.empty()) written.push_back(file.path);
        into.push_back(name);
    }
    // Two OBJ files whose names come to one point-file name: only the later one's points are left.
    for (const auto& [file, names] : sourcesOf)
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
            failed.push_back(ShownName(file) + " (" + ShownName(names[i]) + " overwritten by " +
                             ShownName(names.back()) + ")");

    const std::size_t objFiles = listing->converted.size() + listing->passedOver.size();
    const std::string counts = write_report::Counted(objFiles, "OBJ file") + ", " +
                               write_report::Counted(written.size(), "point file") + " written";
    const bool whole = skipped.empty() && failed.empty() && written.size() == objFiles;
    const Outcome outcome = TellConverted(source, written, counts, skipped, failed, whole, out, err);
    // Frames named wave1.obj ... wave12.obj give point files the filler cannot order: said now, at the
    // step that made them, rather than first at the fill.
    const auto unnumbered = std::count_if(written.begin(), written.end(), [](const std::string& file) {
        return RenumberedName(fs::path(file).filename().string(), 1).has_value();
    });
    if (unnumbered > 0)
        err << "ept: " << ShownName(target) << ": "
            << write_report::Counted(static_cast<std::size_t>(unnumbered), "point file")
            << " with a number but no \"_\" before it, which the track filler does not read, so they would "
               "not play in their numeric order: ept renumber "
            << ShownName(target) << " renames them\n";
    return outcome;
}

}  // namespace app::jobs
