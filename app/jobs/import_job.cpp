#include "app/jobs/import_job.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/formats/cache_formats.h"
#include "app/jobs/export_command.h"
#include "app/jobs/write_report.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/values.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// The point files play one frame apart from frame 0 at the rate they are filled with. The lines that
// say how to keep the cache's own timing: hints (for out) name the options that keep it, warnings
// (for err) what no option keeps.
struct TimingLines {
    std::vector<std::string> hints;
    std::vector<std::string> warnings;
};

TimingLines TimingOf(const std::vector<TimeNote>& notes) {
    TimingLines lines;
    for (const TimeNote& note : notes) {
        switch (note.kept) {
            case TimeNote::Kept::ByFillRate:
                lines.hints.push_back(note.said + ": fill with --fps " + note.value);
                break;
            case TimeNote::Kept::ByStartFrame:
                lines.hints.push_back(note.said +
                                      ": the point files play from frame 0; ept play --start-frame " +
                                      note.value + " writes them back from there");
                break;
            case TimeNote::Kept::Lost: lines.warnings.push_back(note.said); break;
            case TimeNote::Kept::LostUnlessRestFrame:
                lines.warnings.push_back(note.said +
                                         ": if frame 0 is a rest frame, --drop-first leaves it out");
                break;
        }
    }
    return lines;
}

// The cache opened by its format's reader, its header checked against its length, ready to give
// its samples one at a time; or null after one line on err. A warning for bytes the header does
// not announce goes to err and does not stop the import.
std::unique_ptr<cache_io::FrameReader> OpenSamples(const std::string& file, std::ostream& err) {
    const CacheFormat* format = ImportedCacheFormat(PathSuffix(file).value_or(""));
    std::string error, warning;
    std::unique_ptr<cache_io::FrameReader> samples;
    if (format) {
        samples = format->reader();
        if (!samples->Open(file, error, warning)) samples.reset();
    } else {
        error =
            "not a point cache: the suffix is to be " + ListedFormats(&CacheFormat::suffix, IsImported, ".");
    }
    if (!samples) {
        err << "ept: " << ShownName(file) << ": " << error << "\n";
        return nullptr;
    }
    if (!warning.empty()) err << "ept: " << ShownName(file) << ": " << warning << "\n";
    return samples;
}

std::string DefaultName(const std::string& cache) {
    const fs::path name = fs::path(cache).filename();
    return PathSuffix(name.string()) ? name.stem().string() : name.string();
}

// Point files of folder the import did not write (an earlier import of more samples, another
// cache): the track filler plays them among these, so the person is told. Nothing is removed.
void WarnOfOtherPointFiles(const std::string& folder, const std::string& name, std::size_t written,
                           std::ostream& err) {
    std::set<std::string> ours;
    for (std::size_t i = 0; i < written; ++i) ours.insert(ImportedFileName(name, i));
    std::vector<std::string> others;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        std::error_code ignored;
        // The filler's own test: the suffix exactly "ept", folders passed over.
        if (!it->is_directory(ignored) && PathSuffix(file) == PointFileSuffix && !ours.contains(file))
            others.push_back(file);
    }
    if (others.empty()) return;
    std::sort(others.begin(), others.end());
    err << "ept: " << ShownName(folder) << ": also holds "
        << write_report::Counted(others.size(), "other point file") << " (" << others.front()
        << (others.size() > 1 ? ", ..." : "") << "), which the track filler plays with these\n";
}

}  // namespace

std::string ImportedFileName(const std::string& name, std::size_t index) {
    char number[32];
    std::snprintf(number, sizeof number, "_%04zu.", index);
    return GateFileName(name, 0).component + number + std::string(PointFileSuffix);
}

Outcome Import(const ImportRequest& request, std::ostream& out, std::ostream& err) {
    EptDocument* document = scene::CreateDocument();
    struct DocumentGuard {
        EptDocument* document;
        ~DocumentGuard() { scene::FreeDocument(document); }
    } guard{document};

    if (request.frameRate && !scene::SetFrameRate(document, *request.frameRate)) {
        err << "ept: --fps " << *request.frameRate << ": not a frame rate the document takes\n";
        return Outcome::BadRequest;
    }
    const std::unique_ptr<cache_io::FrameReader> samples = OpenSamples(request.cache, err);
    if (!samples) return Outcome::Failed;
    std::size_t total = static_cast<std::size_t>(samples->FrameCount());
    if (request.dropFirst) {
        if (total < 2) {
            err << "ept: " << ShownName(request.cache)
                << ": holds only one sample; --drop-first would leave none\n";
            return Outcome::Failed;
        }
        std::string error;
        std::vector<EptPoint> rest;
        if (!samples->Next(rest, error)) {
            err << "ept: " << ShownName(request.cache) << ": " << error << "\n";
            return Outcome::Failed;
        }
        --total;
    }
    const TimingLines timingLines = TimingOf(samples->TimeNotes(
        {request.frameRate, scene::FrameRate(document), request.dropFirst ? std::size_t{1} : 0}));
    for (const std::string& line : timingLines.warnings)
        err << "ept: " << ShownName(request.cache) << ": " << line << "\n";
    const std::string folder = AbsolutePath(request.folder);
    if (!MakeTargetFolder(folder, err)) return Outcome::Failed;

    const std::string name = request.name.value_or(DefaultName(request.cache));
    EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, name);
    scene::SetActiveObject(document, mesh);

    std::size_t written = 0;
    std::string failure;  // the first file not written whole, with its reason
    for (std::size_t i = 0; i < total && failure.empty(); ++i) {
        messages::ShowStatus("importing: sample " + std::to_string(i + 1) + " of " + std::to_string(total));
        // One sample held at a time, read into the mesh's own points.
        std::string error;
        if (!samples->Next(scene::Points(mesh), error)) {
            failure = request.cache + ": " + error;
            break;
        }
        const std::string file = (fs::path(folder) / ImportedFileName(name, i)).string();
        const ExportRun run = ExportActiveObjectTo(document, file);
        if (run.result == ExportResult::NoCommand) {
            messages::ClearStatus();
            err << "ept: the module registered no export command\n";
            return Outcome::Failed;
        }
        if (run.result == ExportResult::NotEnabled) {
            failure = ShownName(file) + ": the export command is not enabled for the mesh object";
        } else if (run.result == ExportResult::WroteNothing) {
            failure = ShownName(file) + ": the export command wrote nothing";
        } else if (!run.file->complete) {
            failure = ShownName(run.file->path) + ": " + write_report::Failure(*run.file);
        } else {
            ++written;
            if (request.written) request.written->push_back(run.file->path);
        }
    }
    messages::ClearStatus();

    const std::string summary =
        write_report::Counted(total, "sample") +
        (request.dropFirst ? " (the first of " + std::to_string(total + 1) + " left out)" : "") + ", " +
        write_report::Counted(written, "point file") + " written in " + folder;
    if (!failure.empty()) {
        err << "ept: " << failure << "; " << summary << "\n";
        return Outcome::Failed;
    }
    out << summary << "\n";
    for (const std::string& line : timingLines.hints) out << ShownName(request.cache) << ": " << line << "\n";
    WarnOfOtherPointFiles(folder, name, written, err);
    return Outcome::Done;
}

}  // namespace app::jobs
