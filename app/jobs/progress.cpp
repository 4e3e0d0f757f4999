/*
 * Wraps a sink so that a bar follows its frames, while the inner sink's answers pass through
 * unchanged. Start must come first, since it sets the frame total that the bar is measured
 * against.
 */
#include "app/jobs/progress.h"

#include <string>

#include "app/services/messages.h"

namespace app::jobs {
namespace {

class ProgressSink : public playback::FrameSink {
public:
    explicit ProgressSink(playback::FrameSink& inner) : inner_(inner) {}

    bool Start(EptDocument* document, const playback::Range& range) override {
        frames_ = playback::FrameCount(range);
        return inner_.Start(document, range);
    }
    bool Frame(std::size_t index, double frame) override {
        const bool going = inner_.Frame(index, frame);
        // A bar of 40 cells, redrawn only when it changes.
        const std::size_t cells = frames_ ? (index + 1) * Width / frames_ : Width;
        if (cells != drawn_) {
            drawn_ = cells;
            messages::ShowStatus("[" + std::string(cells, '#') + std::string(Width - cells, ' ') + "] " +
                                 std::to_string(index + 1) + "/" + std::to_string(frames_));
        }
        return going;
    }
    bool Finish() override {
        // Cleared before the inner sink finishes, and only if a bar was drawn.
        if (drawn_ != NotDrawn) messages::ClearStatus();
        return inner_.Finish();
    }

private:
    static constexpr std::size_t Width = 40;
    static constexpr std::size_t NotDrawn = static_cast<std::size_t>(-1);
    // Not owned: the inner sink must outlive the wrapper.
    playback::FrameSink& inner_;
    std::size_t frames_ = 0;
    std::size_t drawn_ = NotDrawn;
};

}  // namespace

std::unique_ptr<playback::FrameSink> WithProgress(playback::FrameSink& inner) {
    return std::make_unique<ProgressSink>(inner);
}

}  // namespace app::jobs
