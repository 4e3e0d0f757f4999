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
#include "app/jobs/progress.h"
#include "app/jobs/write_report.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"

namespace app::jobs {
namespace {

// Writes every animated object's frames into the folder, in the request's format.
class OutputSink : public playback::FrameSink {
public:
    OutputSink(std::string folder, PlayFormat format, std::optional<double> startFrame, std::ostream& err)
        : folder_(std::move(folder)), format_(format), startFrame_(startFrame), err_(err) {}

    bool Start(EptDocument* document, const playback::Range& range) override {
        for (EptObject* object : scene::AllObjects(document))
            if (PointCacheTracks(object) > 0) objects_.push_back(object);
        const std::size_t frames = playback::FrameCount(range);
        // The frames as the files number them: renumbered from the start frame when one is given.
        const playback::Range written{startFrame_.value_or(range.first), 0, range.step};
        if (format_ == PlayFormat::Obj) firstObjNumber_ = static_cast<std::size_t>(startFrame_.value_or(0));
        if (!CheckPlayTargets(document, objects_, scene::DocumentPath(document), folder_, format_,
                              firstObjNumber_, frames, err_)) {
            failed_ = true;
            return false;
        }
        if (!MakeTargetFolder(folder_, err_)) return false;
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
        if (!failed_) err_ << "ept: " << error << "\n";
        failed_ = true;
        return false;
    }

    std::string folder_;
    PlayFormat format_;
    std::optional<double> startFrame_;
    std::size_t firstObjNumber_ = 0;
    std::ostream& err_;
    std::vector<EptObject*> objects_;
    std::vector<std::unique_ptr<pc2::Writer>> pc2Writers_;
    std::vector<std::unique_ptr<mdd::Writer>> mddWriters_;
    std::size_t written_ = 0;
    bool failed_ = false;
};

const char* FormatWord(PlayFormat format) {
    switch (format) {
        case PlayFormat::Obj: return "OBJ file";
        case PlayFormat::Pc2: return "PC2 file";
        case PlayFormat::Mdd: return "MDD file";
    }
    return "file";
}

}  // namespace

Played Play(EptDocument* document, const PlayRequest& request, std::ostream& out, std::ostream& err) {
    playback::FrameSink evaluateOnly;
    std::unique_ptr<OutputSink> output;
    if (request.outFolder) {
        output = std::make_unique<OutputSink>(AbsolutePath(*request.outFolder), request.format,
                                              request.startFrame, err);
    }
    playback::FrameSink& sink = output ? static_cast<playback::FrameSink&>(*output) : evaluateOnly;
    const Played played = PlayDocument(document, request.playback, sink, out, err);
    if (played.frames == 0 && played.outcome != Outcome::Done) return played;
    out << "played " << TimingText(played.frames, played.seconds);
    if (output)
        out << "; wrote " << write_report::Counted(output->Written(), FormatWord(request.format)) << " of "
            << write_report::Counted(output->Objects(), "animated object") << " to "
            << ShownName(*request.outFolder);
    out << "\n";
    return played;
}

}  // namespace app::jobs
