#include "app/jobs/import_job.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "app/files/shown_name.h"
#include "app/services/binary_files.h"
#include "app/services/choosers.h"
#include "app/formats/mdd.h"
#include "app/services/messages.h"
#include "app/formats/obj_frames.h"
#include "app/formats/object_file_name.h"
#include "app/formats/pc2.h"
#include "app/services/registry.h"
#include "app/scene/scene.h"
#include "app/files/target_folder.h"
#include "app/services/values.h"
#include "app/jobs/write_report.h"
#include "app/formats/module_contract.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// MDD times are seconds in float32: i / 30 is not exact, so "one frame apart" allows this much of
// a frame either way.
constexpr double FrameTolerance = 1e-3;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Shown(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The lines for timing that frames one apart from frame 0 cannot keep; empty when nothing is lost.
std::string LostTimingOfPc2(const pc2::Reader& cache) {
    if (cache.StartFrame() == 0.0f && cache.SampleRate() == 1.0f) return {};
    return "start frame " + Shown(cache.StartFrame()) + " and sample rate " + Shown(cache.SampleRate()) +
           " (frames per sample) are lost: the point files play one frame apart from frame 0";
}

std::string LostTimingOfMdd(const std::vector<float>& times, int32_t frameRate) {
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double frames = (static_cast<double>(times[i]) - times[i - 1]) * frameRate;
        if (std::fabs(frames - 1.0) <= FrameTolerance) continue;
        return "its times are not one frame apart at " + std::to_string(frameRate) +
               " frames a second (frame " + std::to_string(i) + " comes " + Shown(frames) +
               " frames after frame " + std::to_string(i - 1) +
               "); they are lost: the point files play one frame apart from frame 0";
    }
    return {};
}

// The cache opened, its header checked against its length, ready to give its samples one at a time;
// or null after one line on err. Warnings (bytes the header does not announce, timing that is lost)
// go to err and do not stop the import.
std::unique_ptr<cache_io::FrameReader> OpenSamples(const std::string& file, int32_t frameRate, std::ostream& err) {
    const std::string suffix = Lower(PathSuffix(file).value_or(""));
    std::string error, warning, lost;
    std::unique_ptr<cache_io::FrameReader> samples;
    if (suffix == "pc2") {
        auto reader = std::make_unique<pc2::Reader>();
        if (reader->Open(file, error, warning)) {
            lost = LostTimingOfPc2(*reader);
            samples = std::move(reader);
        }
    } else if (suffix == "mdd") {
        auto reader = std::make_unique<mdd::Reader>();
        if (reader->Open(file, error, warning)) {
            lost = LostTimingOfMdd(reader->Times(), frameRate);
            samples = std::move(reader);
        }
    } else {
        error = "not a point cache: the suffix is to be .pc2 or .mdd";
    }
    if (!samples) {
        err << "ept: " << ShownName(file) << ": " << error << "\n";
        return nullptr;
    }
    for (const std::string& line : {warning, lost})
        if (!line.empty()) err << "ept: " << ShownName(file) << ": " << line << "\n";
    return samples;
}

std::string DefaultName(const std::string& cache) {
    const fs::path name = fs::path(cache).filename();
    return PathSuffix(name.string()) ? name.stem().string() : name.string();
}

std::string Absolute(const std::string& folder) {
    std::error_code ignored;
    const std::string absolute = fs::absolute(folder, ignored).lexically_normal().string();
    return absolute.empty() ? folder : absolute;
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
    err << "ept: " << ShownName(folder) << ": also holds " << write_report::Counted(others.size(), "other point file")
        << " (" << others.front() << (others.size() > 1 ? ", ..." : "")
        << "), which the track filler plays with these\n";
}

}  // namespace

std::string ImportedFileName(const std::string& name, std::size_t index) {
    char number[32];
    std::snprintf(number, sizeof number, "_%04zu.", index);
    return ObjectFileName(name) + number + std::string(PointFileSuffix);
}

Outcome Import(const ImportRequest& request, std::ostream& out, std::ostream& err) {
    EptDocument* document = scene::CreateDocument();
    struct DocumentGuard {
        EptDocument* document;
        ~DocumentGuard() { scene::FreeDocument(document); }
    } guard{document};

    const std::unique_ptr<cache_io::FrameReader> samples =
        OpenSamples(request.cache, scene::FrameRate(document), err);
    if (!samples) return Outcome::Failed;
    const std::string folder = Absolute(request.folder);
    if (!MakeTargetFolder(folder, err)) return Outcome::Failed;

    const std::string name = request.name.value_or(DefaultName(request.cache));
    EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, name);
    scene::SetActiveObject(document, mesh);

    const std::size_t total = static_cast<std::size_t>(samples->FrameCount());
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
        // As a host's menu asks before it offers the command.
        const std::optional<int32_t> state = registry::QueryCommandState(ExportCommandId, document);
        if (!state) {
            messages::ClearStatus();
            err << "ept: the module registered no export command\n";
            return Outcome::Failed;
        }
        const std::string file = (fs::path(folder) / ImportedFileName(name, i)).string();
        if (*state != EPT_COMMAND_ENABLED) {
            failure = ShownName(file) + ": the export command is not enabled for the mesh object";
            break;
        }
        // The host's records of this sample's export only, so that they do not grow with the samples.
        ClearWriteJournal();
        choosers::ForgetRequests();
        messages::ForgetProgress();
        const std::size_t journalBefore = WriteJournalSize();
        choosers::QueueAnswer(file);
        registry::RunCommand(ExportCommandId, document);
        const std::vector<WrittenFile>& journal = WriteJournal();
        if (journal.size() == journalBefore) {
            failure = ShownName(file) + ": the export command wrote nothing";
        } else if (!journal.back().complete) {
            failure = ShownName(journal.back().path) + ": " + write_report::Failure(journal.back());
        } else {
            ++written;
            if (request.written) request.written->push_back(journal.back().path);
        }
    }
    messages::ClearStatus();

    const std::string summary = write_report::Counted(total, "sample") + ", " +
                                write_report::Counted(written, "point file") + " written in " + folder;
    if (!failure.empty()) {
        err << "ept: " << failure << "; " << summary << "\n";
        return Outcome::Failed;
    }
    out << summary << "\n";
    WarnOfOtherPointFiles(folder, name, written, err);
    return Outcome::Done;
}

}  // namespace app::jobs
