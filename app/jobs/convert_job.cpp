#include "app/jobs/convert_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/target_folder.h"
#include "app/formats/filler_rules.h"
#include "app/scene/document_read_ahead.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/dialogs.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "app/services/scene_entries.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// One LoadDocument of the run, as the host saw it.
struct Load {
    std::string file;
    bool loaded = false;
    std::string whyNotLoaded;
    std::optional<ProblemKind> whyNoFile;  // for a document that gives no point file
    std::size_t firstJournalEntry;         // the writes after this load are this file's
};

std::optional<ProblemKind> WhyNoFile(EptDocument* document) {
    const std::vector<EptObject*> objects = scene::Objects(document);
    if (objects.empty()) return ProblemKind::HoldsNoObjects;
    if (objects.front()->type != EPT_OBJECT_MESH) return ProblemKind::FirstObjectNotMesh;
    if (scene::Points(objects.front()).empty()) return ProblemKind::FirstObjectWithoutPoints;
    return std::nullopt;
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
// link in the target folder to a frame would have the frame overwritten); else false after its
// failure, before anything is written.
bool ConvertsOverNoInput(const std::string& source, const std::string& target,
                         const std::vector<std::string>& names, Problems& problems) {
    std::error_code error;
    if (!fs::is_directory(target, error)) return true;  // made new: nothing in it yet
    CommandInputs inputs;
    for (const std::string& name : names)
        inputs.Add((fs::path(source) / name).string(), InputRole::SourceFile);
    for (const std::string& name : names) {
        const std::string file =
            (fs::path(target) / GateFileNameWithSuffix(name, PointFileSuffix).component).string();
        if (const CommandInputs::Input* input = inputs.WrittenBy(file)) {
            problems.Add(Problem(ProblemKind::OutputIsInput, Weight::Failure, file)
                             .With(Name::Input, input->path)
                             .With(Figure::Role, static_cast<double>(input->role)));
            return false;
        }
    }
    return true;
}

// The converter's dialog, opened by running its command; null after the problem.
EptDialog* OpenConverter(Problems& problems) {
    if (!registry::RunCommand(ConverterCommandId, nullptr)) {
        problems.Add(
            Problem(ProblemKind::NoCommand, Weight::Failure).With(Figure::CommandId, ConverterCommandId));
        return nullptr;
    }
    EptDialog* dialog = dialogs::OpenDialogOf(ConverterCommandId);
    if (!dialog) problems.Add({ProblemKind::DialogNotOpened, Weight::Failure});
    return dialog;
}

// Both folders typed and the run button pressed, with the next files read ahead: every document the
// converter loaded, in its order, with the point files it wrote after each.
std::vector<Load> RunConverter(EptDialog* dialog, const std::string& source, const std::string& target,
                               const ObjSourceListing& listing, std::size_t jobs) {
    std::vector<Load> loads;
    const std::size_t total = listing.converted.size();
    ObserveDocumentLoads([&](const std::string& file, EptDocument* document, const std::string& whyNot) {
        loads.push_back({file, document != nullptr, whyNot, document ? WhyNoFile(document) : std::nullopt,
                         WriteJournalSize()});
        messages::ShowStatus("converting: " + std::to_string(loads.size()) + " of " + std::to_string(total) +
                             (total == 1 ? " OBJ file" : " OBJ files") + " loaded");
    });
    ClearWriteJournal();
    dialogs::Type(dialog, ConverterSourceField, source);
    dialogs::Type(dialog, ConverterTargetField, target);
    {
        const ConverterReadAhead readAhead(source, listing.converted, jobs);
        dialogs::Press(dialog, ConverterRunButton);
    }
    ObserveDocumentLoads(nullptr);
    messages::ClearStatus();
    if (dialogs::IsOpen(dialog)) dialogs::CloseWindow(dialog);
    return loads;
}

// Each OBJ file by its load, and the journal entries that followed it: the point files written, and
// a part for every OBJ file that gave none.
std::vector<Problem> Attribute(const ObjSourceListing& listing, const std::vector<Load>& loads,
                               Converted& converted) {
    std::vector<Problem> parts = listing.passedOver, failed;
    const std::vector<WrittenFile>& journal = WriteJournal();
    std::map<std::string, std::vector<std::string>> sourcesOf;  // point file: OBJ files written into it
    // By file name, the first load of each, as the folder lists it: one look-up per file.
    std::unordered_map<std::string, std::size_t> loadOf;
    loadOf.reserve(loads.size());
    for (std::size_t i = 0; i < loads.size(); ++i)
        loadOf.emplace(fs::path(loads[i].file).filename().string(), i);
    for (const std::string& name : listing.converted) {
        const auto found = loadOf.find(name);
        if (found == loadOf.end()) {
            parts.push_back({ProblemKind::NotConverted, Weight::Failure, name});
            continue;
        }
        const Load& load = loads[found->second];
        if (!load.loaded) {
            parts.push_back(
                Problem(ProblemKind::NotLoaded, Weight::Failure, name).Because(load.whyNotLoaded));
            continue;
        }
        const std::size_t next =
            found->second + 1 == loads.size() ? journal.size() : loads[found->second + 1].firstJournalEntry;
        if (load.firstJournalEntry == next) {
            parts.push_back(
                {load.whyNoFile.value_or(ProblemKind::NoPointFileWritten), Weight::Failure, name});
            continue;
        }
        const WrittenFile& file = journal[next - 1];
        if (!file.complete) {
            failed.push_back(write_report::NotWritten(file));
            continue;
        }
        std::vector<std::string>& into = sourcesOf[file.path];
        if (into.empty()) converted.written.push_back(ReadBack(file.path));
        into.push_back(name);
    }
    // Two OBJ files whose names come to one point-file name: only the later one's points are left.
    for (const auto& [file, names] : sourcesOf)
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            Problem lost(ProblemKind::Overwritten, Weight::Failure, file);
            lost.parts = {{ProblemKind::NotConverted, Weight::Failure, names[i]},
                          {ProblemKind::NotConverted, Weight::Failure, names.back()}};
            failed.push_back(std::move(lost));
        }
    parts.insert(parts.end(), failed.begin(), failed.end());
    return parts;
}

// Frames named wave1.obj ... wave12.obj give point files the filler cannot order: said at the step
// that made them, rather than first at the fill.
void TellUnnumbered(const std::string& target, const Converted& converted, Problems& problems) {
    const auto unnumbered =
        std::count_if(converted.written.begin(), converted.written.end(), [](const WrittenPointFile& file) {
            const std::string name = fs::path(file.path).filename().string();
            const std::optional<filler_rules::StemNumber> number =
                filler_rules::NumberEndingStem(filler_rules::StemOf(name), true);
            return filler_rules::TakesFile(name) && number && !number->underscore && !number->name.empty();
        });
    if (unnumbered > 0)
        problems.Add(Problem(ProblemKind::UnnumberedPointFiles, Weight::Warning, target)
                         .With(Figure::Files, static_cast<double>(unnumbered)));
}

}  // namespace

// hardware_concurrency may return 0 when the number is not known; the result is then 1.
std::size_t DefaultConvertJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

Converted Convert(const std::string& source, const std::string& target, Problems& problems,
                  std::size_t jobs) {
    Converted converted;
    if (!CheckConvertRequest(source, target, problems)) return converted;
    const std::optional<ObjSourceListing> listing = ListObjSource(source, problems);
    if (!listing || !ConvertsOverNoInput(source, target, listing->converted, problems) ||
        !MakeTargetFolder(target, problems))
        return converted;
    EptDialog* dialog = OpenConverter(problems);
    if (!dialog) return converted;
    const std::vector<Load> loads = RunConverter(dialog, source, target, *listing, jobs);
    converted.objFiles = listing->converted.size() + listing->passedOver.size();
    std::vector<Problem> parts = Attribute(*listing, loads, converted);
    TellConverted(source, converted, std::move(parts), problems);
    TellUnnumbered(target, converted, problems);
    return converted;
}

}  // namespace app::jobs
