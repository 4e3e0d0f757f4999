/*
 * Wraps a sink so that its frames also move a progress bar, and words the timing. ProgressSink
 * passes Start, Frame and Finish on to the inner sink and returns its answers unchanged, so the
 * bar does not alter whether playback goes on. The inner sink and the stream are held by reference
 * and must outlive the wrapper.
 */
#include "app/jobs/progress.h"

#include <cstdio>

#include "app/jobs/write_report.h"

namespace app::jobs {
namespace {

class ProgressSink : public playback::FrameSink {
public:
    ProgressSink(playback::FrameSink& inner, bool terminal, std::ostream& err)
        : inner_(inner), err_(err), terminal_(terminal) {}

    bool Start(EptDocument* document, const playback::Range& range) override {
        frames_ = playback::FrameCount(range);
        return inner_.Start(document, range);
    }
    bool Frame(std::size_t index, double frame) override {
        const bool going = inner_.Frame(index, frame);
        if (!terminal_) return going;
        // A bar of 40 cells, redrawn only when it changes.
        const std::size_t cells = frames_ ? (index + 1) * Width / frames_ : Width;
        // With 100 frames the third gives 3 * 40 / 100 = 1 cell and the first gives 0; the first
        // still draws, as drawn_ starts at NotDrawn.
        if (cells != drawn_) {
            drawn_ = cells;
            err_ << "\r[" << std::string(cells, '#') << std::string(Width - cells, ' ') << "] " << index + 1
                 << "/" << frames_ << std::flush;
        }
        return going;
    }
    bool Finish() override {
        // The 64 blanks cover the widest line: 43 for the bar, its brackets and a space, 21 for
        // two ten-digit counts and the slash.
        if (drawn_ != NotDrawn) err_ << "\r" << std::string(Width + 24, ' ') << "\r" << std::flush;
        return inner_.Finish();
    }

private:
    static constexpr std::size_t Width = 40;
    static constexpr std::size_t NotDrawn = static_cast<std::size_t>(-1);
    playback::FrameSink& inner_;
    std::ostream& err_;
    std::size_t frames_ = 0;
    std::size_t drawn_ = NotDrawn;
    bool terminal_;
};

}  // namespace

std::unique_ptr<playback::FrameSink> WithProgress(playback::FrameSink& inner, bool terminal,
                                                  std::ostream& err) {
    return std::make_unique<ProgressSink>(inner, terminal, err);
}

std::string TimingText(std::size_t frames, double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "%s in %.1f ms, %.3f ms a frame",
                  write_report::Counted(frames, "frame").c_str(), seconds * 1e3,
                  frames ? seconds * 1e3 / static_cast<double>(frames) : 0.0);
    return text;
}

}  // namespace app::jobs
