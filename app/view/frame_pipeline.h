// The frames of a view page packed (app/view/frame_packing.h) on a few threads and handed back in
// the order they came: the calling thread predicts each frame from the ones before, the threads
// compress and wrap it (the calling thread too, while it would wait for one), and the page gets the
// same bytes as if one thread did it all. At most a few frames are held at once, however many the
// page has.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/view/frame_packing.h"
#include "host/host_api.h"

namespace app {

// A few, not every core: past four the page's writing, not the packing, sets the pace. 0 on a
// machine of one core, where the calling thread packs.
std::size_t DefaultPackingThreads();

class FramePipeline {
public:
    // The text a frame's packed bytes travel in, made on the thread that packed them.
    using Wrap = void (*)(const std::string& packed, std::string& text);
    // Where each frame's text goes, in the frames' order; false stops the pipeline.
    using Take = std::function<bool(const std::string& text)>;

    // With 0 threads (or none to be had) every frame is packed on the calling thread.
    FramePipeline(std::size_t threads, Wrap wrap);
    // Waits for the frames being packed; frames not taken are dropped.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The next frame of count points (every frame as many). Frames packed by now are taken first,
    // and while every slot is busy it waits for the oldest. False once a frame failed to pack or
    // take refused one; then every later call is false too.
    bool Add(const EptPoint* points, std::size_t count, const Take& take);
    // Waits for every frame and takes them.
    bool Finish(const Take& take);

    // The frame (counted from 0 in the order added) that could not be packed, for want of memory.
    std::optional<std::size_t> FailedFrame() const { return failedFrame_; }

private:
    enum class State { Free, Queued, Packing, Packed, Failed };
    struct Slot {
        std::vector<uint32_t> differences;
        std::size_t count = 0;
        std::string text;
        State state = State::Free;
    };

    void Start();
    void Work();
    bool Pack(FrameCompressor& compressor, Slot& slot, std::string& packed);
    bool TakePacked(const Take& take, bool waitForOldest);

    const std::size_t threadCount_;
    const Wrap wrap_;
    FramePrediction prediction_;
    std::vector<Slot> slots_;  // frame n in slot n % size
    std::size_t added_ = 0;    // frames added
    std::size_t picked_ = 0;   // frames a thread has started on
    std::size_t taken_ = 0;    // frames handed to take
    std::optional<std::size_t> failedFrame_;
    bool stopped_ = false;
    bool started_ = false;

    FrameCompressor inlineCompressor_;  // the calling thread's: with no threads, or while it waits
    std::string inlinePacked_;

    std::mutex mutex_;
    std::condition_variable queued_;  // a frame added, or the pipeline ending
    std::condition_variable packed_;  // a frame packed or failed
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace app
