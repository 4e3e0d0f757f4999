// The page `ept view` writes: one HTML file that plays an evaluated point-cache animation in any
// browser, from the file system, with no server and no network. It carries the mesh's faces as
// base64 of little-endian int32 arrays, every frame's points packed without loss (app/view/
// frame_packing.h) in base64, and three.js as the build embedded it (app/view/three_js.h, unpacked
// by the page itself), and draws a shaded mesh with its edges, orbit controls, play/pause and a
// frame slider, playing at the document's frame rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/view/frame_pipeline.h"
#include "host/host_api.h"

namespace app {

// One mesh as evaluated at a series of frames.
struct ViewAnimation {
    std::string title;                        // shown as the page's title and heading (UTF-8)
    double frameRate = 30;                    // the document's frames per second
    std::vector<std::vector<int32_t>> faces;  // each face as indices into the points, in order round it
    std::vector<int32_t> frameNumbers;        // of every frame shown, in playing order
    std::vector<double> frameSeconds;         // the time of every frame, same order
    std::vector<std::vector<EptPoint>> framePoints;  // the points of every frame, as many in each
};

// Writes the page to `target` whole; an existing page stays as it was when writing fails.
// False, with the reason in `error` and nothing left behind, when the file cannot be written.
// False so too for no frames, lists or frames of unequal length, frames out of order, or a bad face.
// False so too for a frame rate that is not a positive finite number, or a time that is not finite.
bool WriteViewPage(const std::string& target, const ViewAnimation& animation, std::string& error);

// The fewest bytes a frame of that many points takes in a page, and a page of that many frames,
// however well its frames pack: what a page can be refused for before any of it is written.
uint64_t LeastFrameBytes(std::size_t pointCount);
uint64_t LeastPageBytes(std::size_t frames, std::size_t pointCount,
                        const std::vector<std::vector<int32_t>>& faces);

// The same page written a frame at a time, so that no more than a few frames are held: Open with what
// every frame shares, AddFrame for each frame in playing order, then Finish. WriteViewPage's checks
// are made as the values come; the first failure gives up the page, nothing left behind, and every
// later call fails with the same Error(). A writer destroyed before Finish leaves nothing either.
class ViewPageWriter {
public:
    // Frames are packed on packingThreads threads besides the caller's (0: the caller's alone); the
    // page's bytes are the same however many.
    explicit ViewPageWriter(std::size_t packingThreads = DefaultPackingThreads());
    ~ViewPageWriter();
    ViewPageWriter(const ViewPageWriter&) = delete;
    ViewPageWriter& operator=(const ViewPageWriter&) = delete;

    bool Open(const std::string& target, const std::string& title, double frameRate,
              const std::vector<std::vector<int32_t>>& faces, std::size_t pointCount);
    bool AddFrame(int32_t number, double seconds, const std::vector<EptPoint>& points);
    // Ends the page and puts it in place; false for a page of no frames or one that fails to land.
    bool Finish();

    const std::string& Error() const { return error_; }
    std::size_t PointCount() const { return pointCount_; }
    std::size_t FrameCount() const { return frameNumbers_.size(); }
    // A page that has taken more bytes than this by its end is given up rather than put in place.
    void SetMostBytes(uint64_t most) { mostBytes_ = most; }
    // What has gone to the page so far, and the frames among it.
    uint64_t BytesWritten() const { return bytesWritten_; }
    std::size_t FramesWritten() const { return framesWritten_; }

private:
    bool Put(std::string_view bytes);
    bool Fail(std::string reason);
    bool WriteFailed();
    bool WriteTemplateUpTo(std::string_view place);
    FramePipeline::Take TakeFrame();
    bool FramesFailed();

    struct Output;
    Output* out_;
    std::string_view rest_;  // of the template, not yet written
    std::string error_;
    std::string title_;
    double frameRate_ = 30;
    std::size_t pointCount_ = 0;
    std::vector<int32_t> frameNumbers_;
    std::vector<double> frameSeconds_;
    bool open_ = false;
    bool failed_ = false;
    uint64_t mostBytes_ = UINT64_MAX;
    uint64_t bytesWritten_ = 0;
    std::size_t framesWritten_ = 0;
};

// The page's markup, style and script with the places ept fills in (app/view/view_page.html).
extern const std::string_view ViewPageTemplate;

}  // namespace app
