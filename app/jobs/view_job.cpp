#include "app/jobs/view_job.h"


#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/scene/scene.h"
#include "app/view/view_mesh.h"
#include "app/view/view_page.h"
#include "app/jobs/write_report.h"

namespace app::jobs {
namespace {

class ViewSink : public playback::FrameSink {
public:
    bool Start(EptDocument* document, const playback::Range& range) override {
        mesh_ = CollectViewMesh(document);
        animation_.faces = mesh_.faces;
        animation_.frameRate = scene::FrameRate(document);
        rate_ = animation_.frameRate;
        // The page numbers its frames with integers: the frames themselves when they are whole,
        // else their place in the playback.
        whole_ = range.first == std::floor(range.first) && range.step == std::floor(range.step);
        return true;
    }
    bool Frame(std::size_t index, double frame) override {
        animation_.frameNumbers.push_back(static_cast<int32_t>(whole_ ? std::lround(frame) : index));
        animation_.frameSeconds.push_back(frame / rate_);
        animation_.framePoints.push_back(ViewPoints(mesh_));
        return true;
    }
    ViewAnimation& Animation() { return animation_; }

private:
    ViewMesh mesh_;
    ViewAnimation animation_;
    double rate_ = 30;
    bool whole_ = true;
};

}  // namespace

std::string DefaultViewPage(const std::string& sceneFile) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(sceneFile, error);
    if (path.empty()) path = sceneFile;
    return path.replace_extension("html").string();
}

Played View(EptDocument* document, const ViewRequest& request, std::ostream& out, std::ostream& err) {
    ViewSink collect;
    Played played = PlayDocument(document, request.playback, collect, out, err);
    if (played.outcome != Outcome::Done && played.outcome != Outcome::DoneInPart) return played;
    ViewAnimation& animation = collect.Animation();
    animation.title = std::filesystem::path(request.playback.scene).filename().string();
    const std::string page = request.page ? *request.page : DefaultViewPage(request.playback.scene);
    std::string error;
    if (!WriteViewPage(page, animation, error)) {
        err << "ept: " << page << ": " << error << "\n";
        played.outcome = Outcome::Failed;
        return played;
    }
    std::error_code ignored;
    const std::uintmax_t bytes = std::filesystem::file_size(page, ignored);
    out << page << ": view page, " << write_report::Counted(played.frames, "frame") << " of "
        << write_report::Counted(animation.framePoints.empty() ? 0 : animation.framePoints[0].size(), "point")
        << ", " << (bytes + 512 * 1024) / (1024 * 1024) << " MB; open it in a browser\n";
    return played;
}

}  // namespace app::jobs
