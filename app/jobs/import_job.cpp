#include "app/jobs/import_job.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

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

using Samples = std::vector<std::vector<EptPoint>>;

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
std::string LostTimingOfPc2(const pc2::Cache& cache) {
    if (cache.startFrame == 0.0f && cache.sampleRate == 1.0f) return {};
    return "start frame " + Shown(cache.startFrame) + " and sample rate " + Shown(cache.sampleRate) +
           " (frames per sample) are lost: the point files play one frame apart from frame 0";
}

std::string LostTimingOfMdd(const mdd::Cache& cache, int32_t frameRate) {
    for (std::size_t i = 1; i < cache.times.size(); ++i) {
        const double frames = (static_cast<double>(cache.times[i]) - cache.times[i - 1]) * frameRate;
        if (std::fabs(frames - 1.0) <= FrameTolerance) continue;
        return "its times are not one frame apart at " + std::to_string(frameRate) +
               " frames a second (frame " + std::to_string(i) + " comes " + Shown(frames) +
               " frames after frame " + std::to_string(i - 1) +
               "); they are lost: the point files play one frame apart from frame 0";
    }
    return {};
}

// The cache's samples, or false after one line on err. Warnings (bytes the header does not
// announce, timing that is lost) go to err and do not stop the import.
bool ReadSamples(const std::string& file, int32_t frameRate, Samples& out, std::ostream& err) {
    const std::string suffix = Lower(PathSuffix(file).value_or(""));
    std::string error, warning, lost;
    if (suffix == "pc2") {
        pc2::Cache cache;
        if (pc2::Read(file, cache, error, warning)) {
            lost = LostTimingOfPc2(cache);
            out = std::move(cache.samples);
        }
    } else if (suffix == "mdd") {
        mdd::Cache cache;
        if (mdd::Read(file, cache, error, warning)) {
            lost = LostTimingOfMdd(cache, frameRate);
            out = std::move(cache.frames);
        }
    } else {
        error = "not a point cache: the suffix is to be .pc2 or .mdd";
    }
    if (!error.empty()) {
        err << "ept: " << file << ": " << error << "\n";
        return false;
    }
    for (const std::string& line : {warning, lost})
        if (!line.empty()) err << "ept: " << file << ": " << line << "\n";
    return true;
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
    err << "ept: " << folder << ": also holds " << write_report::Counted(others.size(), "other point file")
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

    Samples samples;
    if (!ReadSamples(request.cache, scene::FrameRate(document), samples, err)) return Outcome::Failed;
    const std::string folder = Absolute(request.folder);
    if (!MakeTargetFolder(folder, err)) return Outcome::Failed;

    const std::string name = request.name.value_or(DefaultName(request.cache));
    EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, name);
    scene::SetActiveObject(document, mesh);

    const std::size_t total = samples.size();
    std::size_t written = 0;
    std::string failure;  // the first file not written whole, with its reason
    ClearWriteJournal();
    for (std::size_t i = 0; i < total && failure.empty(); ++i) {
        messages::ShowStatus("importing: sample " + std::to_string(i + 1) + " of " + std::to_string(total));
        scene::Points(mesh) = std::move(samples[i]);
        // As a host's menu asks before it offers the command.
        const std::optional<int32_t> state = registry::QueryCommandState(ExportCommandId, document);
        if (!state) {
            messages::ClearStatus();
            err << "ept: the module registered no export command\n";
            return Outcome::Failed;
        }
        const std::string file = (fs::path(folder) / ImportedFileName(name, i)).string();
        if (*state != EPT_COMMAND_ENABLED) {
            failure = file + ": the export command is not enabled for the mesh object";
            break;
        }
        const std::size_t journalBefore = WriteJournal().size();
        choosers::QueueAnswer(file);
        registry::RunCommand(ExportCommandId, document);
        const std::vector<WrittenFile>& journal = WriteJournal();
        if (journal.size() == journalBefore) {
            failure = file + ": the export command wrote nothing";
        } else if (!journal.back().complete) {
            failure = journal.back().path + ": " + write_report::Failure(journal.back());
        } else {
            ++written;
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
