/*
 * Turns a point cache into numbered point files by passing its samples through the module's own
 * export command. Import makes a document with one mesh, reads each sample into that mesh's points
 * and has the active mesh exported under the next file name. The reader gives its samples one
 * after another, so a first sample to be dropped is read off before the loop. Names, overwriting
 * and the target folder are checked before the first write. A failure inside the loop stops the
 * import, and the files finished by then stay listed in the answer.
 */
#include "app/jobs/import_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/target_folder.h"
#include "app/formats/cache_formats.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/export_command.h"
#include "app/jobs/write_report.h"
#include "app/scene/owned_document.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/memory_cap.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/values.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// The cache opened by its format's reader, its header checked against its length, ready to give
// its samples one at a time; or null after its problem. Bytes the header does not announce are a
// warning and do not stop the import.
std::unique_ptr<cache_io::FrameReader> OpenSamples(const std::string& file, Problems& problems) {
    const CacheFormat* format = ImportedCacheFormat(PathSuffix(file).value_or(""));
    std::string error, warning;
    std::unique_ptr<cache_io::FrameReader> samples;
    if (format) {
        samples = format->reader();
        // A reader that fails to open is dropped, so the one null test below covers both this case
        // and a suffix no imported format has.
        if (!samples->Open(file, memory::Cap(), error, warning)) samples.reset();
    } else {
        error =
            "not a point cache: the suffix is to be " + ListedFormats(&CacheFormat::suffix, IsImported, ".");
    }
    if (!samples) {
        problems.Add(Problem(ProblemKind::CacheNotOpened, Weight::Failure, file).Because(error));
        return nullptr;
    }
    if (!warning.empty())
        problems.Add(Problem(ProblemKind::CacheLonger, Weight::Warning, file).Because(warning));
    return samples;
}

std::string DefaultName(const std::string& cache) {
    const fs::path name = fs::path(cache).filename();
    // Just the last suffix goes: "walk.v2.pc2" gives "walk.v2". A name without a suffix is used
    // whole.
    return PathSuffix(name.string()) ? name.stem().string() : name.string();
}

// Point files of folder the import did not write (an earlier import of more samples, another
// cache): the track filler plays them among these, so the person is told. Nothing is removed.
void WarnOfOtherPointFiles(const std::string& folder, const std::string& name, std::size_t written,
                           Problems& problems) {
    // The names are rebuilt by the function that named the files for export: with 3 written, the
    // numbers 0000 to 0002 are ours, and a 0003 left by a longer import is reported.
    std::set<std::string> ours;
    for (std::size_t i = 0; i < written; ++i) ours.insert(ImportedFileName(name, i));
    std::vector<std::string> others;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        std::error_code ignored;
        if (!it->is_directory(ignored) && filler_rules::TakesFile(file) && !ours.contains(file))
            others.push_back(file);
    }
    if (others.empty()) return;
    // A directory lists its entries in no fixed order; sorting makes the one name given in the
    // warning the same on each run.
    std::sort(others.begin(), others.end());
    problems.Add(Problem(ProblemKind::OtherPointFiles, Weight::Warning, folder)
                     .With(Figure::Files, static_cast<double>(others.size()))
                     .With(Name::File, others.front()));
}

// Leaves the first sample out; false after its problem when there is no other, or it cannot be read.
bool DropFirst(cache_io::FrameReader& samples, const std::string& cache, Problems& problems) {
    // At least two samples are needed, so that one is left to export; Import relies on this when
    // it subtracts 1 from the count.
    if (samples.FrameCount() < 2) {
        problems.Add({ProblemKind::OnlyOneSample, Weight::Failure, cache});
        return false;
    }
    std::string error;
    std::vector<EptPoint> rest;
    // Reading the sample and discarding it moves the reader on, so the second sample of the cache
    // becomes point file 0000.
    if (samples.Next(rest, error)) return true;
    problems.Add(Problem(ProblemKind::CacheNotOpened, Weight::Failure, cache).Because(error));
    return false;
}

// The timing the point files keep only with an option, for the answer; the rest a warning each. A
// start frame is advised only where play takes it, writing them back in the cache's own format.
std::vector<TimeNote> SortTiming(std::vector<TimeNote> notes, const std::string& cache, Problems& problems) {
    const CacheFormat* format = ImportedCacheFormat(PathSuffix(cache).value_or(""));
    std::vector<TimeNote> kept;
    for (TimeNote& note : notes) {
        // Has to come before the branch below, which would keep the note: a non-empty refusal
        // means the cache's format cannot hold this start frame, so advising it would lead to a
        // command that is refused.
        if (note.kept == TimeNote::Kept::ByStartFrame && format &&
            !StartFrameRefusal(*format, std::strtod(note.value.c_str(), nullptr)).empty()) {
            problems.Add(Problem(ProblemKind::TimingLost, Weight::Warning, cache)
                             .Because(note.said + ", beyond the start frames " + std::string(format->title) +
                                      " files keep; it is lost: the point files play from frame 0"));
            continue;
        }
        if (note.kept == TimeNote::Kept::ByFillRate || note.kept == TimeNote::Kept::ByStartFrame) {
            kept.push_back(std::move(note));
            continue;
        }
        problems.Add(Problem(ProblemKind::TimingLost, Weight::Warning, cache)
                         .Because(note.said)
                         .With(Figure::RestFrame, note.kept == TimeNote::Kept::LostUnlessRestFrame));
    }
    return kept;
}

// Exports sample after sample into the folder; the first failure stops it, as its part.
std::optional<Problem> ExportSamples(cache_io::FrameReader& samples, std::size_t total, EptDocument* document,
                                     EptObject* mesh, const ImportRequest& request, Imported& imported,
                                     bool& noCommand) {
    const std::string name = mesh->name;
    for (std::size_t i = 0; i < total; ++i) {
        messages::ShowStatus("importing: sample " + std::to_string(i + 1) + " of " + std::to_string(total));
        // One sample held at a time, read into the mesh's own points.
        std::string error;
        if (!samples.Next(scene::Points(mesh), error))
            return Problem(ProblemKind::SampleNotRead, Weight::Failure, request.cache).Because(error);
        // The number counts exported samples, not those of the cache: after a dropped first
        // sample, the cache's second one gets 0000.
        const std::string file = (fs::path(imported.folder) / ImportedFileName(name, i)).string();
        const ExportRun run = ExportActiveObjectTo(document, file);
        switch (run.result) {
            // Told through the flag because the caller reports it as a problem of its own, not as
            // a stopped import. The empty return looks like success, so the flag has to be tested
            // first.
            case ExportResult::NoCommand: noCommand = true; return std::nullopt;
            case ExportResult::NotEnabled:
                return Problem(ProblemKind::ExportNotEnabled, Weight::Failure, file).With(Name::Object, name);
            case ExportResult::WroteNothing:
                return Problem(ProblemKind::ExportWroteNothing, Weight::Failure, file);
            case ExportResult::Written: break;
        }
        // The file record is there to read because every other result has left the loop by now. A
        // file cut short becomes the failure and is not listed as written.
        if (!run.file->complete) return write_report::NotWritten(*run.file);
        imported.written.push_back(run.file->path);
    }
    return std::nullopt;
}

// The point files' names are file names, and none of them is the cache being read; else false after
// its problem, before anything is written.
bool ImportsOverNothingOfItsOwn(const std::string& cache, const std::string& folder, const std::string& name,
                                std::size_t total, Problems& problems) {
    // The last index has the most digits, so its name is the longest. The test for 0 keeps the
    // unsigned subtraction from wrapping round to a huge index.
    const std::string longest = ImportedFileName(name, total == 0 ? 0 : total - 1);
    // What the number and suffix add to the name: for 12 samples "_0011.ept" adds 9 characters,
    // for 10001 samples "_10000.ept" adds 10. The name is then gated again with that much room set
    // aside.
    const std::size_t added = longest.size() - GateFileName(name, 0).component.size();
    const GatedName gated = GateFileName(name, added);
    if (!gated) {
        problems.Add(NameProblem(gated, name, added));
        return false;
    }
    std::error_code error;
    // A folder that does not exist yet holds no cache that could be overwritten.
    if (!fs::is_directory(folder, error)) return true;
    CommandInputs inputs;
    inputs.Add(cache, InputRole::SourceFile);
    for (std::size_t i = 0; i < total; ++i)
        if (!inputs.AllowWrite((fs::path(folder) / ImportedFileName(name, i)).string(), problems))
            return false;
    return true;
}

}  // namespace

std::string ImportedFileName(const std::string& name, std::size_t index) {
    char number[32];
    // Four digits are the least, not the limit: index 7 gives "_0007." and 12345 gives "_12345.".
    // The buffer also has room for the 20 digits of the largest 64-bit index.
    std::snprintf(number, sizeof number, "_%04zu.", index);
    return GateFileName(name, 0).component + number + std::string(PointFileSuffix);
}

bool CheckImportRequest(const ImportRequest& request, Problems& problems) {
    std::error_code error;
    // One problem at most is told, the first that applies. The suffix test is exact, so a name
    // ending in ".OBJ" passes here and is left to OpenSamples.
    if (request.frameRate && *request.frameRate <= 0)
        problems.Add(Problem(ProblemKind::FrameRateNotAboveZero, Weight::BadRequest)
                         .With(Figure::FrameRate, *request.frameRate));
    else if (fs::is_directory(request.cache, error) && fs::is_regular_file(request.folder, error))
        problems.Add(Problem(ProblemKind::ArgumentsSwapped, Weight::BadRequest, request.cache)
                         .With(Name::File, request.folder));
    else if (fs::path(request.cache).extension() == ".obj")
        problems.Add({ProblemKind::ObjFileToImport, Weight::BadRequest, request.cache});
    else
        return true;
    return false;
}

Imported Import(const ImportRequest& request, Problems& problems) {
    Imported imported;
    if (!CheckImportRequest(request, problems)) return imported;
    const scene::OwnedDocument document(scene::CreateDocument());
    // Set before the timing notes are made, since they are given the document's rate as well as
    // the requested one.
    if (request.frameRate) scene::SetFrameRate(document.get(), *request.frameRate);
    const std::unique_ptr<cache_io::FrameReader> samples = OpenSamples(request.cache, problems);
    if (!samples || (request.dropFirst && !DropFirst(*samples, request.cache, problems))) return imported;
    // Cannot go below zero, as DropFirst has refused a cache of fewer than two samples: 24 samples
    // with the first dropped leave 23.
    const std::size_t total = static_cast<std::size_t>(samples->FrameCount()) - (request.dropFirst ? 1 : 0);
    imported.kept = SortTiming(samples->TimeNotes({request.frameRate, scene::FrameRate(document.get()),
                                                   request.dropFirst ? std::size_t{1} : 0}),
                               request.cache, problems);
    imported.folder = AbsolutePath(request.folder);
    const std::string name = request.name.value_or(DefaultName(request.cache));
    // In this order a refused import does not even create the folder.
    if (!ImportsOverNothingOfItsOwn(request.cache, imported.folder, name, total, problems) ||
        !MakeTargetFolder(imported.folder, problems))
        return imported;

    EptObject* mesh = scene::AddObject(document.get(), nullptr, EPT_OBJECT_MESH, name);
    // The export command works on the active object, so the mesh is made active once here and
    // ExportSamples just changes its points.
    scene::SetActiveObject(document.get(), mesh);
    bool noCommand = false;
    std::optional<Problem> failure =
        ExportSamples(*samples, total, document.get(), mesh, request, imported, noCommand);
    // Done before the outcome is looked at, so that no progress line stays behind after a failure.
    messages::ClearStatus();
    if (noCommand) {
        problems.Add(
            Problem(ProblemKind::NoCommand, Weight::Failure).With(Figure::CommandId, ExportCommandId));
        return imported;
    }
    // The number of samples due, set even when the import stopped early, so that it can be
    // compared with the files written.
    imported.samples = total;
    if (failure) {
        Problem stopped = Problem(ProblemKind::ImportStopped, Weight::Failure, request.cache)
                              .With(Figure::Samples, static_cast<double>(total))
                              .With(Figure::Dropped, request.dropFirst)
                              .With(Figure::PointFiles, static_cast<double>(imported.written.size()))
                              .With(Name::Folder, imported.folder);
        // The cause travels inside the summary: a failure at the fourth of 10 samples gives one
        // problem with the figures 10 and 3, and the reason as its part.
        stopped.parts.push_back(std::move(*failure));
        problems.Add(std::move(stopped));
        return imported;
    }
    // Reached when every sample was exported, so the count of written files covers all the names
    // this import uses.
    WarnOfOtherPointFiles(imported.folder, name, imported.written.size(), problems);
    return imported;
}

}  // namespace app::jobs
