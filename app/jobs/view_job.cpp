#include "app/jobs/view_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/files/absolute_path.h"
#include "app/files/command_inputs.h"
#include "app/jobs/playback_inputs.h"
#include "app/scene/scene.h"
#include "app/view/view_mesh.h"
#include "app/view/view_page.h"

namespace app::jobs {
namespace {

// Writes the page as the frames come: one frame of points held at a time, whatever their number.
class ViewSink : public playback::FrameSink {
public:
    ViewSink(std::string page, std::string scene, uint64_t maxSize, Problems& problems)
        : page_(std::move(page)),
          scene_(std::move(scene)),
          maxSize_(maxSize),
          title_(std::filesystem::path(scene_).filename().string()),
          problems_(problems) {
        writer_.SetMostBytes(maxSize_);
    }

    bool Start(EptDocument* document, const playback::Range& range) override {
        // Known once a --cache fill has made its track: the files the playback reads.
        const CommandInputs inputs = PlaybackInputs(document, scene_);
        if (const CommandInputs::Input* input = inputs.WrittenBy(page_)) {
            problems_.Add(Problem(ProblemKind::OutputIsInput, Weight::Failure, page_)
                              .With(Name::Input, input->path)
                              .With(Figure::Role, static_cast<double>(input->role)));
            told_ = true;
            return false;
        }
        mesh_ = CollectViewMesh(document);
        rate_ = scene::FrameRate(document);
        // The page numbers its frames with integers: the frames themselves when they are whole,
        // else their place in the playback.
        whole_ = range.first == std::floor(range.first) && range.step == std::floor(range.step);
        range_ = range;
        frames_ = playback::FrameCount(range);
        pointCount_ = ViewPoints(mesh_).size();
        const uint64_t least = LeastPageBytes(frames_, pointCount_, mesh_.faces);
        if (least <= maxSize_) return true;
        // Each frame takes LeastFrameBytes at the least, after what the page takes besides.
        const uint64_t besides = LeastPageBytes(0, pointCount_, mesh_.faces);
        // Refused as asked, as play refuses frames past its reach.
        TooLarge(Weight::BadRequest, least,
                 maxSize_ > besides ? (maxSize_ - besides) / LeastFrameBytes(pointCount_) : 0);
        return false;
    }
    bool Frame(std::size_t index, double frame) override {
        points_ = ViewPoints(mesh_);
        if (index == 0) {
            if (!writer_.Open(page_, title_, rate_, mesh_.faces, points_.size())) {
                Failed();
                return false;
            }
            opened_ = writer_.BytesWritten();
        }
        const bool written = writer_.AddFrame(static_cast<int32_t>(whole_ ? std::lround(frame) : index),
                                              frame / rate_, points_);
        if (!written) Failed();
        return written && WithinSize();
    }
    // After a whole playback: the page put in place, or false after its problem.
    bool Commit() {
        if (writer_.Finish()) return true;
        if (WithinSize()) Failed();
        return false;
    }
    std::size_t PointCount() const { return writer_.PointCount(); }
    double Rate() const { return rate_; }

private:
    // A page that packs worse than its least passes the size as it is written: stopped there, the
    // frames that fit counted at the bytes a frame has taken so far.
    bool WithinSize() {
        const uint64_t written = writer_.BytesWritten();
        if (written <= maxSize_) return true;
        const std::size_t frames = writer_.FramesWritten();
        const uint64_t perFrame =
            frames > 0 ? std::max<uint64_t>(1, (written - opened_) / frames) : LeastFrameBytes(pointCount_);
        const uint64_t least = written + (frames_ - std::min(frames_, frames)) * LeastFrameBytes(pointCount_);
        TooLarge(Weight::Failure, least, maxSize_ > opened_ ? (maxSize_ - opened_) / perFrame : 0);
        return false;
    }
    void TooLarge(Weight weight, uint64_t least, uint64_t fit) {
        problems_.Add(Problem(ProblemKind::PageTooLarge, weight, page_)
                          .With(Figure::Frames, static_cast<double>(frames_))
                          .With(Figure::Points, static_cast<double>(pointCount_))
                          .With(Figure::Bytes, static_cast<double>(least))
                          .With(Figure::Most, static_cast<double>(maxSize_))
                          .With(Figure::Fit, static_cast<double>(std::min<uint64_t>(fit, frames_)))
                          .With(Figure::FirstFrame, range_.first)
                          .With(Figure::Step, range_.step));
        told_ = true;
    }
    void Failed() {
        if (!told_)
            problems_.Add(
                Problem(ProblemKind::FileNotWritten, Weight::Failure, page_).Because(writer_.Error()));
        told_ = true;
    }

    std::string page_;
    std::string scene_;
    uint64_t maxSize_;
    std::string title_;
    Problems& problems_;
    ViewMesh mesh_;
    ViewPageWriter writer_;
    std::vector<EptPoint> points_;
    double rate_ = 30;
    bool whole_ = true;
    bool told_ = false;
    playback::Range range_;
    std::size_t frames_ = 0;
    std::size_t pointCount_ = 0;
    uint64_t opened_ = 0;  // the page's bytes before its frames
};

}  // namespace

std::string DefaultViewPage(const std::string& sceneFile) {
    std::filesystem::path path = AbsolutePath(sceneFile);
    return path.replace_extension("html").string();
}

Viewed View(EptDocument* document, const ViewRequest& request, Problems& problems) {
    const std::string page = request.page ? *request.page : DefaultViewPage(request.playback.scene);
    ViewSink collect(page, request.playback.scene, request.maxSize, problems);
    Viewed viewed;
    viewed.played = PlayDocument(document, request.playback, collect, problems);
    // The page of a playback that played, whole or with key files that did not play their keys.
    if (!viewed.played.whole || !collect.Commit()) return viewed;
    std::error_code ignored;
    viewed.page = page;
    viewed.points = collect.PointCount();
    viewed.rate = collect.Rate();
    viewed.bytes = std::filesystem::file_size(page, ignored);
    return viewed;
}

}  // namespace app::jobs
