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

#include "app/files/absolute_path.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/formats/mdd.h"
#include "app/formats/obj_frames.h"
#include "app/formats/pc2.h"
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

// What the cache says of its timing, after the samples left out.
struct CacheTiming {
    bool mdd = false;
    float startFrame = 0.0f;   // PC2
    float sampleRate = 1.0f;   // PC2, frames per sample
    std::vector<float> times;  // MDD, seconds
};

// The point files play one frame apart from frame 0 at the rate they are filled with. The lines that
// say how to keep the cache's own timing: hints (for out) name the options that keep it, warnings
// (for err) what no option keeps.
struct TimingLines {
    std::vector<std::string> hints;
    std::vector<std::string> warnings;
};

std::string StartHint(const std::string& start) {
    return "the point files play from frame 0; ept play --start-frame " + start +
           " writes them back from there";
}

// Frames per second at which times lie one frame apart, a whole number; 0 when there is none.
int32_t RateOfTimes(const std::vector<float>& times) {
    if (times.size() < 2) return 0;
    const double first = static_cast<double>(times[1]) - times[0];
    if (!(first > 0) || !(1.0 / first <= 1e6)) return 0;
    const auto rate = static_cast<int32_t>(std::lround(1.0 / first));
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double frames = (static_cast<double>(times[i]) - times[i - 1]) * rate;
        if (!(std::fabs(frames - 1.0) <= FrameTolerance)) return 0;
    }
    return rate;
}

// The first time at which the frames one apart are not; empty when every one is.
std::string UnevenTimes(const std::vector<float>& times, int32_t frameRate) {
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

// givenRate: the rate the import was told the scene plays at; without it the document's, and an
// MDD's own when its times have one.
TimingLines TimingOf(const CacheTiming& timing, std::optional<int32_t> givenRate, int32_t documentRate) {
    TimingLines lines;
    if (timing.mdd) {
        const int32_t own = RateOfTimes(timing.times);
        const int32_t rate = givenRate.value_or(own > 0 ? own : documentRate);
        if (own > 0)
            lines.hints.push_back("its times are one frame apart at " + std::to_string(own) +
                                  " frames a second: fill with --fps " + std::to_string(own));
        if (std::string uneven = UnevenTimes(timing.times, rate); !uneven.empty()) {
            // Packages that write a rest frame first give it a time of its own before the regular ones:
            // the times break at the first step only.
            const std::vector<float> afterFirst(timing.times.begin() + 1, timing.times.end());
            const double firstStep = (static_cast<double>(timing.times[1]) - timing.times[0]) * rate;
            const bool firstStepBreaks = own == 0 && !(std::fabs(firstStep - 1.0) <= FrameTolerance);
            if (const int32_t later = firstStepBreaks ? RateOfTimes(afterFirst) : 0; later > 0)
                uneven += "; from frame 1 on they are one frame apart at " + std::to_string(later) +
                          " frames a second: if frame 0 is a rest frame, --drop-first leaves it out";
            lines.warnings.push_back(uneven);
        }
        const double start = static_cast<double>(timing.times.front()) * rate;
        const double whole = std::round(start);
        if (start != 0.0 && std::isfinite(start)) {
            const std::string frame = Shown(std::fabs(start - whole) <= FrameTolerance ? whole : start);
            lines.hints.push_back("its first time, " + Shown(timing.times.front()) + " seconds, is frame " +
                                  frame + " at " + std::to_string(rate) +
                                  " frames a second: " + StartHint(frame));
        }
        return lines;
    }
    const int32_t rate = givenRate.value_or(documentRate);
    const double perSecond = rate / static_cast<double>(timing.sampleRate);
    // Filled at perSecond, a point file's frame is a sample, and the start frame counts in samples.
    const bool keptByRate = perSecond > 0 && perSecond <= 1e9 && perSecond == std::floor(perSecond);
    if (timing.startFrame != 0.0f && std::isfinite(timing.startFrame)) {
        std::string said = "start frame " + Shown(timing.startFrame);
        std::string start = Shown(timing.startFrame);
        if (timing.sampleRate != 1.0f && keptByRate) {
            start = Shown(timing.startFrame / static_cast<double>(timing.sampleRate));
            said += " (frame " + start + " at " + Shown(perSecond) + " frames a second)";
        }
        lines.hints.push_back(said + ": " + StartHint(start));
    }
    if (timing.sampleRate != 1.0f) {
        const std::string said = "sample rate " + Shown(timing.sampleRate) + " (frames per sample): at " +
                                 std::to_string(rate) + " frames a second its samples come " +
                                 Shown(perSecond) + " a second";
        if (keptByRate)
            lines.hints.push_back(said + ": fill with --fps " + Shown(perSecond));
        else
            lines.warnings.push_back(said +
                                     ", no whole frame rate; their timing is lost: the point files play "
                                     "one frame apart");
    }
    return lines;
}

// The cache opened, its header checked against its length, ready to give its samples one at a time;
// or null after one line on err. A warning for bytes the header does not announce goes to err and
// does not stop the import.
std::unique_ptr<cache_io::FrameReader> OpenSamples(const std::string& file, CacheTiming& timing,
                                                   std::ostream& err) {
    const std::string suffix = Lower(PathSuffix(file).value_or(""));
    std::string error, warning;
    std::unique_ptr<cache_io::FrameReader> samples;
    if (suffix == "pc2") {
        auto reader = std::make_unique<pc2::Reader>();
        if (reader->Open(file, error, warning)) {
            timing.startFrame = reader->StartFrame();
            timing.sampleRate = reader->SampleRate();
            samples = std::move(reader);
        }
    } else if (suffix == "mdd") {
        auto reader = std::make_unique<mdd::Reader>();
        if (reader->Open(file, error, warning)) {
            timing.mdd = true;
            timing.times = reader->Times();
            samples = std::move(reader);
        }
    } else {
        error = "not a point cache: the suffix is to be .pc2 or .mdd";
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
    CacheTiming timing;
    const std::unique_ptr<cache_io::FrameReader> samples = OpenSamples(request.cache, timing, err);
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
        if (timing.mdd) timing.times.erase(timing.times.begin());
        timing.startFrame += timing.sampleRate;
    }
    const TimingLines timingLines = TimingOf(timing, request.frameRate, scene::FrameRate(document));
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
