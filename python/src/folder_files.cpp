// A folder of point files as one (F, N, 3) array, both ways, without the module: read in the order
// the track filler plays the files, written as one series that replaces the folder's earlier one whole.
#include <pybind11/stl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/files/name_gate.h"
#include "app/files/open_file.h"
#include "app/files/replacing_set.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/formats/filler_rules.h"
#include "app/formats/point_file.h"
#include "app/jobs/import_job.h"
#include "app/playback/cache_check.h"
#include "app/services/folders.h"
#include "app/services/memory_cap.h"
#include "app/words/sentence.h"
#include "arrays.h"
#include "errors.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;
namespace fs = std::filesystem;

namespace ept_python {
namespace {

py::object Namespace(py::kwargs values) {
    return py::module_::import("types").attr("SimpleNamespace")(**values);
}

bool IsPointFile(const app::FolderEntry& entry) {
    return !entry.isFolder && app::filler_rules::TakesFile(entry.name);
}

// Whether a point file's name is one of the series `stem`: stem, "_", digits, the suffix, as
// write_folder and `ept import` name the frames of one series, however many frames it had.
bool InSeries(std::string_view file, std::string_view stem) {
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || !file.starts_with(stem) || file.size() < stem.size() + 2 ||
        file[stem.size()] != '_')
        return false;
    const std::string_view digits = file.substr(stem.size() + 1, dot - stem.size() - 1);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The folders of a path that are not there yet, deepest first: a failed write takes away again
// those it made, once the files it began in them are gone.
class FoldersMade {
public:
    explicit FoldersMade(const fs::path& folder) {
        std::error_code error;
        for (fs::path at = fs::absolute(folder, error); !at.empty() && !fs::exists(at, error);
             at = at.parent_path()) {
            missing_.push_back(at);
            if (at == at.parent_path()) break;
        }
    }
    ~FoldersMade() {
        if (keep_) return;
        for (const fs::path& folder : missing_) ::rmdir(folder.c_str());
    }
    FoldersMade(const FoldersMade&) = delete;
    FoldersMade& operator=(const FoldersMade&) = delete;
    void Keep() { keep_ = true; }

private:
    std::vector<fs::path> missing_;
    bool keep_ = false;
};

// Where the frames go: room for frames x points points, or null when there is none.
using FramesPlace = std::function<EptPoint*(std::size_t frames, std::size_t points)>;

// A folder's point files, read in play order into the room a FramesPlace gave.
struct ReadFrames {
    EptPoint* points = nullptr;
    std::size_t frames = 0, count = 0;
    std::vector<std::string> files;
    app::Problems problems;
};

// Reads the folder's point files in play order straight into one block, each file once, as `ept
// check` looks at them, and refuses them when a finding changes what plays.
ReadFrames ReadSeries(const std::string& folder, const FramesPlace& room) {
    ReadFrames read;
    std::vector<app::FolderEntry> entries;
    if (!app::ListFolder(folder, entries)) {
        std::error_code error;
        read.problems.Add({!fs::exists(folder, error)         ? app::ProblemKind::NoSuchFolder
                           : !fs::is_directory(folder, error) ? app::ProblemKind::NotAFolder
                                                              : app::ProblemKind::FolderUnreadable,
                           app::Weight::Failure, folder});
        return read;
    }
    std::vector<std::string> listed;
    for (const app::FolderEntry& entry : entries)
        if (!entry.isFolder) listed.push_back(entry.name);
    read.files = app::filler_rules::PlayOrder(listed);
    std::optional<app::Problem> noRoom;
    // The first file the track plays sizes the block; a file of another count is refused anyway.
    const auto place = [&](std::size_t file, int32_t count) -> EptPoint* {
        if (file >= read.files.size() || noRoom) return nullptr;
        if (!read.points) {
            const std::size_t frames = read.files.size(), points = static_cast<std::size_t>(count);
            // Past the cap, as the host refuses the module such memory, rather than the machine brought down.
            noRoom = app::Problem(app::ProblemKind::NoRoomForFolder, app::Weight::Failure, folder)
                         .With(app::Figure::Frames, static_cast<double>(frames))
                         .With(app::Figure::Points, static_cast<double>(points));
            if (frames > app::memory::Cap() / sizeof(EptPoint) / points) {
                noRoom->With(app::Figure::Most, static_cast<double>(app::memory::Cap()));
                return nullptr;
            }
            read.points = room(frames, points);
            if (!read.points) return nullptr;
            noRoom.reset();
            read.frames = frames;
            read.count = points;
        }
        return static_cast<std::size_t>(count) == read.count ? read.points + file * read.count : nullptr;
    };
    app::cache_check::Report report;
    std::string error;
    if (!app::cache_check::Analyze(folder, read.files, std::nullopt, report, error, place)) {
        read.problems.Add({app::ProblemKind::FolderUnreadable, app::Weight::Failure, folder});
    } else if (!report.PlaysAsExpected()) {
        for (app::Problem& refusal : app::cache_check::RefusalFindings(report, folder, app::Weight::Failure))
            read.problems.Add(std::move(refusal));
        read.problems.Add(app::Problem(app::ProblemKind::ReadRefused, app::Weight::Failure, folder)
                              .With(app::Figure::Findings, static_cast<double>(report.ChangingFindings()))
                              .With(app::Figure::Frames, static_cast<double>(report.Frames()))
                              .With(app::Figure::Files, static_cast<double>(report.files.size())));
    } else if (noRoom) {
        read.problems.Add(std::move(*noRoom));
    } else {
        for (app::Problem note : report.findings) {
            note.about = note.about.empty() ? folder : (fs::path(folder) / note.about).string();
            read.problems.Add(std::move(note));
        }
    }
    return read;
}

struct WrittenSeries {
    std::vector<std::string> files, removed;
    std::string error;
    std::optional<app::Problem> warning;
};

// Writes every frame as a point file of folder, named as `ept import` names a cache's samples, and
// drops the series' earlier frames past them; all of it or, on any failure, none.
WrittenSeries WriteSeries(const std::string& folder, const std::string& name, const float* data,
                          std::size_t frames, std::size_t points) {
    WrittenSeries result;
    FoldersMade made(folder);  // before the set, so that it goes after the set's temporaries
    app::Problems making;
    if (!app::MakeTargetFolder(folder, making)) {
        result.error = app::words::Sentence(making.All().front(), app::words::FrontEnd::Python);
        return result;
    }
    std::set<std::string> ours;
    app::ReplacingSet set;
    for (std::size_t i = 0; i < frames && result.error.empty(); ++i) {
        const std::string file = app::jobs::ImportedFileName(name, i);
        ours.insert(file);
        result.files.push_back((fs::path(folder) / file).string());
        app::ReplacingWriter& writer = set.Add(result.files.back());
        std::string reason;
        const auto* frame = reinterpret_cast<const EptPoint*>(data + i * points * 3);
        if (writer.Failed() || !app::point_file::WriteTo(writer, frame, points, reason) || !writer.Seal())
            result.error = app::ShownName(result.files.back()) + ": " +
                           (writer.Error().empty() ? reason : writer.Error());
    }
    std::vector<std::string> others;
    std::vector<app::FolderEntry> entries;
    if (result.error.empty() && app::ListFolder(folder, entries)) {
        const std::string stem = app::GateFileName(name, 0).component;
        for (const app::FolderEntry& entry : entries) {
            if (!IsPointFile(entry) || ours.contains(entry.name)) continue;
            if (InSeries(entry.name, stem)) {
                result.removed.push_back((fs::path(folder) / entry.name).string());
                set.Drop(result.removed.back());
            } else {
                others.push_back(entry.name);
            }
        }
    }
    if (result.error.empty() && !set.Commit()) result.error = set.Error();
    if (result.error.empty()) {
        for (const app::UnsyncedFile& unsynced : app::SyncNewFiles())
            if (result.error.empty()) result.error = app::ShownName(unsynced.path) + ": " + unsynced.reason;
    }
    if (!result.error.empty()) {
        result.files.clear();
        result.removed.clear();
        return result;
    }
    made.Keep();
    if (!others.empty())
        result.warning = app::Problem(app::ProblemKind::OtherPointFiles, app::Weight::Warning, folder)
                             .With(app::Figure::Files, static_cast<double>(others.size()))
                             .With(app::Name::File, others.front());
    return result;
}

}  // namespace

void BindFolders(py::module_& module) {
    module.def(
        "read_folder",
        [](const py::object& folder) {
            const std::string path = PathOf(folder, "folder");
            // numpy's own array, made when the first file tells the count: numpy gives large arrays
            // huge pages, which the reads fault in 512 times less often than plain pages.
            std::optional<py::array_t<float>> frames;
            const auto room = [&](std::size_t count, std::size_t points) -> EptPoint* {
                py::gil_scoped_acquire held;
                try {
                    frames.emplace(std::vector<py::ssize_t>{static_cast<py::ssize_t>(count),
                                                            static_cast<py::ssize_t>(points), 3});
                } catch (py::error_already_set& failure) {
                    if (!failure.matches(PyExc_MemoryError)) throw;
                    return nullptr;
                }
                return reinterpret_cast<EptPoint*>(frames->mutable_data());
            };
            ReadFrames read = Locked([&] { return ReadSeries(path, room); });
            RaiseOrWarn(read.problems, {});
            py::kwargs values;
            values["frames"] = std::move(*frames);
            values["files"] = read.files;
            return Namespace(values);
        },
        py::arg("folder"),
        "The point files of folder as one (F, N, 3) float32 array, .frames, in the order the track filler "
        "plays them, and their names in that order, .files: frame f of the array is what a filled track "
        "plays at frame f. A folder that would not play as it stands (files of other counts, cut short or "
        "unreadable, NaN, numbers that repeat or leave gaps, no point files) raises ept.Error with the "
        "findings of `ept check`, one line a kind; what changes nothing (bytes after the points) is an "
        "ept.Warning.");
    module.def(
        "write_folder",
        [](const py::object& folder, const py::object& name, const py::object& frames) {
            const std::string path = PathOf(folder, "folder");
            if (!py::isinstance<py::str>(name)) throw py::type_error("name: must be a str");
            const std::string stem = py::cast<std::string>(name);
            if (stem.find('\0') != std::string::npos) throw py::value_error("name: embedded null byte");
            const auto array = FramesArray(frames, "frames");
            // What follows the name in the last frame's file: "_0000.ept", a digit more past 9999 frames.
            const std::size_t digits = std::max<std::size_t>(4, std::to_string(array.shape(0) - 1).size());
            const std::size_t added = 1 + digits + 1 + app::filler_rules::PointFileSuffix.size();
            if (const app::GatedName gated = app::GateFileName(stem, added); !gated)
                throw py::value_error("name: " + app::RefusalReason(gated.refusal));
            const auto count = static_cast<std::size_t>(array.shape(0));
            const auto points = static_cast<std::size_t>(array.shape(1));
            WrittenSeries written =
                Locked([&] { return WriteSeries(path, stem, array.data(), count, points); });
            if (!written.error.empty()) throw Error(written.error);
            app::Problems warned;
            if (written.warning) warned.Add(*written.warning);
            RaiseOrWarn(warned, {});
            py::kwargs values;
            values["files"] = written.files;
            values["removed"] = written.removed;
            return Namespace(values);
        },
        py::arg("folder"), py::arg("name"), py::arg("frames"),
        "Writes (F, N, 3) frames (cast to float32) as the point files NAME_0000.ept, NAME_0001.ept, ... of "
        "folder (made when missing), named as `ept import` names them, so that the track filler plays them "
        "in the frames' order. Earlier files NAME_<digits>.ept of the folder past these are removed, so "
        "that the folder plays exactly these frames. All of it or nothing: on any failure every file of "
        "the folder stays as it was and ept.Error names the file. Answers .files (written, in order) and "
        ".removed; other point files of the folder, which the filler would play among these, are an "
        "ept.Warning.");
}

}  // namespace ept_python
