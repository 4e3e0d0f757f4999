/*
 * Frames pass through a ring of slots. The calling thread predicts each frame in order and queues
 * its differences, workers compress and wrap them in any order, and the calling thread hands the
 * texts to `take` strictly by frame number. Between threads, mutex_ guards the slot states and the
 * counts added_ and picked_; a slot's contents belong to whoever its state says is using them, so
 * the packing itself runs unlocked.
 */
#include "app/view/frame_pipeline.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "app/files/interrupts.h"

namespace app {

std::size_t DefaultPackingThreads() {
    // The library may answer 0 when it cannot tell, which counts as one core here; 2 cores give 2
    // threads, 16 give 4.
    const std::size_t cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min<std::size_t>(cores, 4);
}

FramePipeline::FramePipeline(std::size_t threads, Wrap wrap) : threadCount_(threads), wrap_(wrap) {}

FramePipeline::~FramePipeline() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        ending_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// Threads start with the first frame, so a page that fails before it starts none. Two slots a thread
// and two more keep a frame queued for every thread while the calling thread predicts, writes or
// packs one itself.
void FramePipeline::Start() {
    started_ = true;
    // Sized before any thread starts, as workers index slots_ and it must not move under them.
    // Four threads get 10 slots.
    slots_.resize(2 * threadCount_ + 2);
    for (std::size_t i = 0; i < threadCount_; ++i) {
        try {
            threads_.emplace_back([this] {
                BeginHostThread();
                Work();
            });
        } catch (const std::system_error&) {
            break;  // fewer threads, or the calling thread alone
        }
    }
    if (threads_.empty()) slots_.resize(1);
}

bool FramePipeline::Pack(FrameCompressor& compressor, Slot& slot, std::string& packed) {
    // Running out of memory becomes a failed frame here; an exception leaving a worker's function
    // would end the program.
    try {
        if (!compressor.Pack(slot.differences, slot.count, packed)) return false;
        wrap_(packed, slot.text);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void FramePipeline::Work() {
    FrameCompressor compressor;
    std::string packed;
    std::unique_lock lock(mutex_);
    for (;;) {
        // An ending pipeline is tested first, so frames still queued are dropped.
        queued_.wait(lock, [this] { return ending_ || picked_ < added_; });
        if (ending_) return;
        // Counting up under the lock gives each frame to one packer only. With 10 slots, frame 12
        // is in slot 2.
        Slot& slot = slots_[picked_++ % slots_.size()];
        slot.state = State::Packing;
        lock.unlock();
        const bool done = Pack(compressor, slot, packed);
        lock.lock();
        slot.state = done ? State::Packed : State::Failed;
        packed_.notify_all();
    }
}

bool FramePipeline::TakePacked(const Take& take, bool waitForOldest) {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            if (taken_ == added_) return true;
            slot = &slots_[taken_ % slots_.size()];
            const auto finished = [slot] {
                return slot->state == State::Packed || slot->state == State::Failed;
            };
            if (!waitForOldest && !finished()) return true;
            // Rather than wait idle, the calling thread packs the next frame no thread has taken.
            while (!finished()) {
                // Every added frame has been started, so the oldest is in a worker's hands and
                // only waiting is left.
                if (picked_ == added_) {
                    packed_.wait(lock);
                    continue;
                }
                Slot& next = slots_[picked_++ % slots_.size()];
                next.state = State::Packing;
                lock.unlock();
                const bool done = Pack(inlineCompressor_, next, inlinePacked_);
                lock.lock();
                next.state = done ? State::Packed : State::Failed;
            }
        }
        // A finished slot is the calling thread's until it is queued again.
        if (slot->state == State::Failed) {
            failedFrame_ = taken_;
            stopped_ = true;
            return false;
        }
        // Called without the lock, so workers go on packing while the text is written.
        if (!take(slot->text)) {
            stopped_ = true;
            return false;
        }
        std::lock_guard lock(mutex_);
        slot->state = State::Free;
        ++taken_;
        // Only the first frame is worth waiting for, as it frees a slot; later ones are taken only
        // if finished.
        waitForOldest = false;
    }
}

bool FramePipeline::Add(const EptPoint* points, std::size_t count, const Take& take) {
    if (stopped_) return false;
    if (!started_) Start();
    if (threads_.empty()) {
        Slot& slot = slots_.front();
        try {
            prediction_.Next(points, count, slot.differences);
        } catch (const std::bad_alloc&) {
            failedFrame_ = added_;
        }
        slot.count = count;
        if (!failedFrame_ && !Pack(inlineCompressor_, slot, inlinePacked_)) failedFrame_ = added_;
        stopped_ = failedFrame_.has_value() || !take(slot.text);
        // Both counts move on even after a failure, so Finish finds nothing left to take.
        ++added_;
        taken_ = added_;
        return !stopped_;
    }
    // A full ring has its oldest frame in the very slot needed next: with 10 slots, frame 10 waits
    // for frame 0.
    if (!TakePacked(take, added_ - taken_ == slots_.size())) return false;
    Slot& slot = slots_[added_ % slots_.size()];
    try {
        prediction_.Next(points, count, slot.differences);
    } catch (const std::bad_alloc&) {
        failedFrame_ = added_;
        stopped_ = true;
        return false;
    }
    slot.count = count;
    {
        // The differences are complete before the lock publishes the slot to the workers.
        std::lock_guard lock(mutex_);
        slot.state = State::Queued;
        ++added_;
    }
    queued_.notify_one();
    return true;
}

bool FramePipeline::Finish(const Take& take) {
    // One call may stop at a frame still being packed, so it repeats until all are taken.
    while (!stopped_ && taken_ < added_)
        if (!TakePacked(take, true)) return false;
    return !stopped_;
}

}  // namespace app
