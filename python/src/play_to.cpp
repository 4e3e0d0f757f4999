// Scene.play_to and ept.FORMATS: a scene played into files of one of the exchange formats, as
// `ept play --out` writes them, and the table of those formats.
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/jobs/play_job.h"
#include "errors.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;

namespace ept_python {
namespace {

const char* TimeWord(app::TimeKept time) {
    switch (time) {
        case app::TimeKept::FileNumbers: return "file numbers";
        case app::TimeKept::StartAndRate: return "start and rate";
        case app::TimeKept::Seconds: return "seconds";
    }
    return "";
}

const char* LayoutWord(app::FileLayout layout) {
    switch (layout) {
        case app::FileLayout::PerObjectAndFrame: return "object and frame";
        case app::FileLayout::PerObject: return "object";
        case app::FileLayout::PerScene: return "scene";
        case app::FileLayout::PerSceneAndFrame: return "scene and frame";
    }
    return "";
}

py::tuple FormatRows() {
    py::list rows;
    for (const app::CacheFormat& format : app::CacheFormats()) {
        py::dict row;
        row["name"] = std::string(format.name);
        row["suffix"] = std::string(format.suffix);
        row["title"] = std::string(format.title);
        row["time"] = TimeWord(format.time);
        row["file_per"] = LayoutWord(format.layout);
        row["imported"] = app::IsImported(format);
        row["compresses"] = format.compresses;
        rows.append(row);
    }
    return py::tuple(rows);
}

// Why nothing played, for what the request's own checks below leave: the scene's tracks.
std::string Unplayed(const app::jobs::Played& played, const std::string& scene) {
    using app::playback::Problem;
    const app::playback::Refusal& refusal = played.refusal;
    std::ostringstream what;
    what << scene << ": ";
    switch (refusal.problem) {
        case Problem::NoPointCacheTrack:
            what << "has no point-cache track to play (fill one, or give first and last)";
            break;
        case Problem::NoTrackFrames: what << "its point-cache tracks have no frames to play"; break;
        case Problem::TooManySceneFrames:
        case Problem::TooManyFrames:
            what << refusal.frames << " frames to play (frames " << refusal.range.first << " to "
                 << refusal.range.last << " at step " << refusal.range.step << "), more than one play takes";
            break;
        default: what << "nothing played"; break;
    }
    return what.str();
}

}  // namespace

void BindPlayTo(py::module_& module) {
    module.attr("FORMATS") = FormatRows();
    auto sceneClass = py::reinterpret_borrow<py::class_<Scene, std::shared_ptr<Scene>>>(module.attr("Scene"));
    sceneClass.def(
        "play_to",
        [](const std::shared_ptr<Scene>& self, const py::object& folder, const std::string& formatName,
           std::optional<double> first, std::optional<double> last, double step,
           std::optional<double> startFrame, std::optional<int32_t> fps, bool compress, bool perObject,
           const py::object& callback) {
            const app::CacheFormat* format = app::CacheFormatNamed(formatName);
            if (!format)
                throw py::value_error("format: " + formatName + " is none of " +
                                      app::ListedFormats(&app::CacheFormat::name));
            if (compress && !format->compresses)
                throw py::value_error("compress: the " + formatName +
                                      " format does not compress its streams");
            if (perObject && !format->keepsObjectsTogether)
                throw py::value_error("per_object: the " + formatName + " format writes no objects together");
            if (!(step > 0) || !std::isfinite(step)) throw py::value_error("step: must be above 0");
            if (fps && *fps <= 0) throw py::value_error("fps: must be above 0");
            if (first.has_value() != last.has_value())
                throw py::value_error("give both the first and the last frame, or neither");
            if (first && (!std::isfinite(*first) || !std::isfinite(*last)))
                throw py::value_error("first and last must be numbers");
            if (first && *first > *last) throw py::value_error("the first frame comes after the last");
            if (startFrame) {
                const std::string refusal = app::StartFrameRefusal(*format, *startFrame);
                if (!refusal.empty()) throw py::value_error("start_frame: " + refusal);
            }
            app::jobs::PlayRequest request;
            request.playback.scene = self->Name();
            request.playback.first = first;
            request.playback.last = last;
            request.playback.step = step;
            request.playback.frameRate = fps;
            request.outFolder = PathOf(folder, "folder");
            request.format = format;
            request.startFrame = startFrame;
            request.compress = compress;
            request.perObject = perObject;
            std::vector<std::string> written;
            request.written = &written;

            struct Outcome {
                app::jobs::Played played;
                std::string err, said;
            };
            Progress progress(callback);
            const Outcome outcome = Locked([&] {
                Outcome result;
                EptDocument* document = self->Document();
                const MessageMark mark = MarkMessages();
                std::ostringstream out, err;
                {
                    FollowedProgress followed(progress);
                    result.played = app::jobs::Play(document, request, out, err);
                }
                result.err = err.str();
                result.said = MessagesSince(mark);
                return result;
            });
            progress.RaiseIfFailed();
            if (outcome.played.refusal.problem != app::playback::Problem::None)
                throw Error(Unplayed(outcome.played, self->Name()));
            if (outcome.played.outcome != app::jobs::Outcome::Done)
                Raise(outcome.said + outcome.err, self->Name() + ": not played whole");
            Warn(outcome.said + outcome.err);
            return written;
        },
        py::arg("folder"), py::arg("format") = std::string(app::DefaultCacheFormat().name),
        py::arg("first") = py::none(), py::arg("last") = py::none(), py::arg("step") = 1.0,
        py::arg("start_frame") = py::none(), py::arg("fps") = py::none(), py::arg("compress") = false,
        py::arg("per_object") = false, py::arg("progress") = py::none(),
        "Plays the scene into folder (made when missing) as `ept play --out folder --format FORMAT` "
        "writes it, the same files byte for byte: the frames first, first + step, ... up to last "
        "(default: the frames the point-cache tracks cover); start_frame numbers the first frame written "
        "(see ept.FORMATS for the formats); fps sets the scene's frame rate first; compress=True stores a "
        "format's streams compressed where its row says it can; per_object=True writes OBJ frames one "
        "file per object even for a scene whose objects came in one file a frame. Answers the files "
        "written. ept.Error when a file cannot be written (none is left half written) or a frame does not "
        "play what its keys promise.");
}

}  // namespace ept_python
