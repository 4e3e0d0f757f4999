#include "app/jobs/play_job.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/formats/mdd.h"
#include "app/formats/obj_frames.h"
#include "app/formats/pc2.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/playback_run.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"

namespace app::jobs {
namespace {

// Writes every animated object's frames into the folder, in the request's format.
class OutputSink : public playback::FrameSink {
public:
    OutputSink(std::string folder, PlayFormat format, std::optional<double> startFrame, Problems& problems)
        : folder_(std::move(folder)), format_(format), startFrame_(startFrame), problems_(problems) {}

    bool Start(EptDocument* document, const playback::Range& range) override {
        for (EptObject* object : scene::AllObjects(document))
            if (PointCacheTracks(object) > 0) objects_.push_back(object);
        const std::size_t frames = playback::FrameCount(range);
        // The frames as the files number them: renumbered from the start frame when one is given.
        const playback::Range written{startFrame_.value_or(range.first), 0, range.step};
        if (format_ == PlayFormat::Obj) firstObjNumber_ = static_cast<std::size_t>(startFrame_.value_or(0));
        if (!CheckPlayTargets(document, objects_, scene::DocumentPath(document), folder_, format_,
                              firstObjNumber_, frames, problems_)) {
            failed_ = true;
            return false;
        }
        if (!MakeTargetFolder(folder_, problems_)) return false;
        for (EptObject* object : objects_) {
            const int32_t points = static_cast<int32_t>(scene::Points(object).size());
            const std::string name = PlayTargetName(object->name, format_);
            if (format_ == PlayFormat::Pc2) {
                auto& writer = pc2Writers_.emplace_back(std::make_unique<pc2::Writer>());
                if (!writer->Open(File(name), points, static_cast<float>(written.first),
                                  static_cast<float>(range.step), static_cast<int32_t>(frames)))
                    return Fail(ShownName(File(name)) + ": " + writer->Error());
            } else if (format_ == PlayFormat::Mdd) {
                std::vector<float> times;
                for (std::size_t i = 0; i < frames; ++i)
                    times.push_back(
                        static_cast<float>(playback::FrameAt(written, i) / scene::FrameRate(document)));
                auto& writer = mddWriters_.emplace_back(std::make_unique<mdd::Writer>());
                if (!writer->Open(File(name), times, points))
                    return Fail(ShownName(File(name)) + ": " + writer->Error());
            }
        }
        return true;
    }

    bool Frame(std::size_t index, double) override {
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            const std::vector<EptPoint>& points = scene::Points(objects_[i]);
            if (format_ == PlayFormat::Obj) {
                std::string error;
                if (!WriteObjFile(objects_[i],
                                  File(PlayTargetName(objects_[i]->name, format_, firstObjNumber_ + index)),
                                  error))
                    return Fail(error);
                ++written_;
            } else if (format_ == PlayFormat::Pc2 ? !pc2Writers_[i]->Add(points.data(), points.size())
                                                  : !mddWriters_[i]->Add(points.data(), points.size())) {
                return Fail(File(PlayTargetName(objects_[i]->name, format_)) + ": " +
                            (format_ == PlayFormat::Pc2 ? pc2Writers_[i]->Error() : mddWriters_[i]->Error()));
            }
        }
        return true;
    }

    bool Finish() override {
        bool whole = !failed_;
        for (std::size_t i = 0; i < pc2Writers_.size(); ++i) {
            const bool finished = !failed_ && pc2Writers_[i]->Finish();
            if (!failed_ && !finished)
                Fail(File(PlayTargetName(objects_[i]->name, format_)) + ": " + pc2Writers_[i]->Error());
            written_ += finished;
            whole = whole && finished;
        }
        for (std::size_t i = 0; i < mddWriters_.size(); ++i) {
            const bool finished = !failed_ && mddWriters_[i]->Finish();
            if (!failed_ && !finished)
                Fail(File(PlayTargetName(objects_[i]->name, format_)) + ": " + mddWriters_[i]->Error());
            written_ += finished;
            whole = whole && finished;
        }
        for (const UnsyncedFile& unsynced : SyncNewFiles()) {
            Fail(ShownName(unsynced.path) + ": " + unsynced.reason);
            whole = false;
        }
        return whole;
    }

    std::size_t Written() const { return written_; }
    std::size_t Objects() const { return objects_.size(); }

private:
    std::string File(const std::string& name) const {
        return (std::filesystem::path(folder_) / name).string();
    }

    bool Fail(const std::string& error) {
        if (!failed_) problems_.Add(Problem(ProblemKind::FileNotWritten, Weight::Failure).Because(error));
        failed_ = true;
        return false;
    }

    std::string folder_;
    PlayFormat format_;
    std::optional<double> startFrame_;
    std::size_t firstObjNumber_ = 0;
    Problems& problems_;
    std::vector<EptObject*> objects_;
    std::vector<std::unique_ptr<pc2::Writer>> pc2Writers_;
    std::vector<std::unique_ptr<mdd::Writer>> mddWriters_;
    std::size_t written_ = 0;
    bool failed_ = false;
};

}  // namespace

PlayedTo Play(EptDocument* document, const PlayRequest& request, Problems& problems) {
    playback::FrameSink evaluateOnly;
    std::unique_ptr<OutputSink> output;
    if (request.outFolder) {
        output = std::make_unique<OutputSink>(AbsolutePath(*request.outFolder), request.format,
                                              request.startFrame, problems);
    }
    playback::FrameSink& sink = output ? static_cast<playback::FrameSink&>(*output) : evaluateOnly;
    PlayedTo played{PlayDocument(document, request.playback, sink, problems), std::nullopt};
    if (output) played.out = PlayedOut{output->Written(), output->Objects()};
    return played;
}

}  // namespace app::jobs
