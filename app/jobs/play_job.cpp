/*
 * Plays a document over a range, either only evaluating it or also writing each frame to a folder.
 * Play checks the request, picks a sink and hands it to PlayDocument; OutputSink is the sink that
 * writes. Its Start collects the objects, checks format limits and targets, and opens the format's
 * writer, Frame passes on the current points, and Finish closes the writer and syncs the files. A
 * single flag, failed_, keeps later steps from going on and from telling a second failure.
 */
#include "app/jobs/play_job.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/formats/frame_writer.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/playback_run.h"
#include "app/scene/scene.h"

namespace app::jobs {
namespace {

// Writes the played frames into the folder through the request's format's writer.
class OutputSink : public playback::FrameSink {
public:
    // Keeps references to the format and to problems, so both must outlive the sink. The format
    // pointer must not be null.
    OutputSink(std::string folder, const PlayRequest& request, Problems& problems)
        : folder_(std::move(folder)),
          format_(*request.format),
          startFrame_(request.startFrame),
          compress_(request.compress),
          perObject_(request.perObject),
          problems_(problems) {}

    // Checks come before MakeTargetFolder, so a refused request leaves no new folder behind. If
    // making the folder fails, writer_ is still null, which Finish and Files allow for.
    bool Start(EptDocument* document, const playback::Range& range) override {
        for (EptObject* object : scene::AllObjects(document)) {
            const bool animated = PointCacheTracks(object) > 0;
            if (animated) animated_.push_back(object);
            // An object with a point-cache track is taken whatever its type, others only if they
            // are meshes; those still meshes are written too but not counted by Objects().
            if (animated || object->type == EPT_OBJECT_MESH) objects_.push_back(object);
        }
        const PlayedFrames frames{playback::FrameCount(range), range.first, range.step, startFrame_,
                                  scene::FrameRate(document)};
        // Frames numbered as played (or from the start frame asked) past what the format's files keep
        // would be written as other frames: the first of a start and a rate, every one of times.
        const double lastWritten = frames.WrittenAt(frames.count > 0 ? frames.count - 1 : 0);
        // The last frame is at index count - 1; the index stays 0 for an empty range, where
        // subtracting would wrap round to a huge number. Magnitudes are compared, so a start far
        // below 0 is refused like one far above.
        const bool kept =
            format_.time == TimeKept::FileNumbers ||
            (std::fabs(frames.WrittenAt(0)) <= format_.mostStartFrame &&
             (format_.time != TimeKept::Seconds || std::fabs(lastWritten) <= format_.mostStartFrame));
        if (!kept) {
            problems_.Add(Problem(ProblemKind::FramesPastFormat, Weight::BadRequest)
                              .With(Figure::FirstFrame, frames.WrittenAt(0))
                              .With(Figure::LastFrame, lastWritten)
                              .With(Figure::Most, format_.mostStartFrame)
                              .With(Name::Text, std::string(format_.title)));
            failed_ = true;
            return false;
        }
        // Objects are kept together only when the document says they came from one file and the
        // request does not ask for one file per object.
        const FileLayout layout = PlayLayout(format_, document->objectsOfOneFile && !perObject_);
        if (!CheckPlayTargets(document, animated_, scene::DocumentPath(document), folder_, format_, layout,
                              frames.FirstFileNumber(), frames.count, problems_)) {
            // CheckPlayTargets was given problems_ to report to, so the flag is set directly;
            // going through Fail would add a second problem.
            failed_ = true;
            return false;
        }
        if (!MakeTargetFolder(folder_, problems_)) return false;
        // Built in the order of objects_, the order in which Frame later lists the points: the
        // writer can match the two only by position.
        for (EptObject* object : objects_) played_.push_back(Described(object));
        writer_ = format_.writer(format_);
        const PlayTarget target{folder_, SceneName(document), compress_,
                                layout == FileLayout::PerSceneAndFrame, document->materialLibraries};
        // Fail returns false, so this tells the writer's error and answers false in one
        // expression.
        return writer_->Start(target, played_, frames) || Fail(writer_->Error());
    }

    // The spans are views, not copies, and are taken anew for each frame so that they show the
    // points as they stand now. They follow the order of played_.
    bool Frame(std::size_t index, double) override {
        points_.clear();
        for (EptObject* object : objects_) points_.emplace_back(scene::Points(object));
        return writer_->Frame(index, points_) || Fail(writer_->Error());
    }

    // After an earlier failure the writer is not finished, but SyncNewFiles still runs. A file
    // that could not be synced makes the result false even when the writer itself succeeded.
    bool Finish() override {
        bool whole = !failed_ && writer_ && writer_->Finish();
        if (!failed_ && writer_ && !whole) Fail(writer_->Error());
        for (const UnsyncedFile& unsynced : SyncNewFiles()) {
            Fail(ShownName(unsynced.path) + ": " + unsynced.reason);
            whole = false;
        }
        return whole;
    }

    std::vector<std::string> Files() const { return writer_ ? writer_->Files() : std::vector<std::string>{}; }
    std::size_t Objects() const { return animated_.size(); }

private:
    // The braces fill the fields by position, so they depend on the order in which PlayedObject
    // declares them; the faces are added afterwards, one by one.
    static PlayedObject Described(EptObject* object) {
        PlayedObject played{object->name,
                            scene::Points(object).size(),
                            PointCacheTracks(object) > 0,
                            scene::Points(object),
                            scene::TextureCoordinates(object),
                            {},
                            scene::FaceStatements(object)};
        for (const scene::Face& face : scene::Faces(object))
            played.faces.push_back({face.corners, face.textureCorners, face.local});
        return played;
    }

    // The scene file's name without its suffix, for a format that writes the scene as one file.
    static std::string SceneName(EptDocument* document) {
        // Only the last suffix goes: "walk.v2.ept" gives "walk.v2". A document without a path
        // gives an empty name.
        return std::filesystem::path(scene::DocumentPath(document)).stem().string();
    }

    // Only the first error becomes a problem; with two unsynced files, the second changes nothing.
    // The false it returns lets callers write "call || Fail(...)".
    bool Fail(const std::string& error) {
        if (!failed_) problems_.Add(Problem(ProblemKind::FileNotWritten, Weight::Failure).Because(error));
        failed_ = true;
        return false;
    }

    std::string folder_;
    const CacheFormat& format_;
    std::optional<double> startFrame_;
    bool compress_;
    bool perObject_;
    Problems& problems_;
    std::vector<EptObject*> animated_;  // the objects with a point-cache track
    std::vector<EptObject*> objects_;   // and the other mesh objects, as the writer is told of them
    std::vector<PlayedObject> played_;
    std::vector<std::span<const EptPoint>> points_;
    std::unique_ptr<FrameWriter> writer_;
    bool failed_ = false;
};

}  // namespace

// Stops at the first refusal, so at most one of the checks here adds a problem. The format is
// dereferenced as soon as compress, perObject or a start frame is set, even when no folder is
// asked for.
bool CheckPlayRequest(const PlayRequest& request, Problems& problems) {
    if (!playback::CheckRequest(request.playback, problems)) return false;
    if (request.compress && !request.format->compresses) {
        problems.Add(Problem(ProblemKind::CompressNotTaken, Weight::BadRequest)
                         .With(Name::Text, std::string(request.format->name)));
        return false;
    }
    if (request.perObject && !request.format->keepsObjectsTogether) {
        problems.Add(Problem(ProblemKind::PerObjectNotTaken, Weight::BadRequest)
                         .With(Name::Text, std::string(request.format->name)));
        return false;
    }
    if (!request.startFrame) return true;
    // An empty string means the format accepts the start frame; anything else is the reason shown.
    const std::string refusal = StartFrameRefusal(*request.format, *request.startFrame);
    if (refusal.empty()) return true;
    problems.Add(Problem(ProblemKind::StartFrameRefused, Weight::BadRequest)
                     .With(Figure::FirstFrame, *request.startFrame)
                     .Because(refusal));
    return false;
}

PlayedTo Play(EptDocument* document, const PlayRequest& request, Problems& problems) {
    // Returns before request.written is touched, so after a refusal here the caller's list keeps
    // what it held.
    if (!CheckPlayRequest(request, problems)) return {};
    // The plain base sink, used when no folder is asked for: the document is played and no output
    // is written.
    playback::FrameSink evaluateOnly;
    std::unique_ptr<OutputSink> output;
    if (request.outFolder)
        output = std::make_unique<OutputSink>(AbsolutePath(*request.outFolder), request, problems);
    playback::FrameSink& sink = output ? static_cast<playback::FrameSink&>(*output) : evaluateOnly;
    PlayedTo played{PlayDocument(document, request.playback, sink, problems), std::nullopt};
    // Read only after PlayDocument has returned, since Start and the writer fill these lists
    // during the run. They are taken after a failed run as well.
    if (output) played.out = PlayedOut{output->Files(), output->Objects()};
    if (request.written) *request.written = played.out ? played.out->files : std::vector<std::string>{};
    return played;
}

}  // namespace app::jobs
