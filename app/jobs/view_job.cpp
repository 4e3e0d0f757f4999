#include "app/jobs/view_job.h"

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
    ViewSink(std::string page, std::string scene, Problems& problems)
        : page_(std::move(page)),
          scene_(std::move(scene)),
          title_(std::filesystem::path(scene_).filename().string()),
          problems_(problems) {}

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
        return true;
    }
    bool Frame(std::size_t index, double frame) override {
        points_ = ViewPoints(mesh_);
        const bool written = (index > 0 || writer_.Open(page_, title_, rate_, mesh_.faces, points_.size())) &&
                             writer_.AddFrame(static_cast<int32_t>(whole_ ? std::lround(frame) : index),
                                              frame / rate_, points_);
        if (!written) Failed();
        return written;
    }
    // After a whole playback: the page put in place, or false after its problem.
    bool Commit() {
        if (writer_.Finish()) return true;
        Failed();
        return false;
    }
    std::size_t PointCount() const { return writer_.PointCount(); }
    double Rate() const { return rate_; }

private:
    void Failed() {
        if (!told_)
            problems_.Add(
                Problem(ProblemKind::FileNotWritten, Weight::Failure, page_).Because(writer_.Error()));
        told_ = true;
    }

    std::string page_;
    std::string scene_;
    std::string title_;
    Problems& problems_;
    ViewMesh mesh_;
    ViewPageWriter writer_;
    std::vector<EptPoint> points_;
    double rate_ = 30;
    bool whole_ = true;
    bool told_ = false;
};

}  // namespace

std::string DefaultViewPage(const std::string& sceneFile) {
    std::filesystem::path path = AbsolutePath(sceneFile);
    return path.replace_extension("html").string();
}

Viewed View(EptDocument* document, const ViewRequest& request, Problems& problems) {
    const std::string page = request.page ? *request.page : DefaultViewPage(request.playback.scene);
    ViewSink collect(page, request.playback.scene, problems);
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
