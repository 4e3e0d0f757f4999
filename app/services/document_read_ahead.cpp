/*
 * Reads a job's OBJ files on worker threads ahead of their turn, while one mutex guards the
 * entries, counters and queue they share. Work claims entries in list order through next_, and
 * granted_ gives them bytes in that same order, so a later file cannot use up the room an earlier
 * one waits for. The parts are made outside the lock and stay in the entry until Take collects
 * them or drops them by moving turn_ past. Whatever a sleeping thread may depend on is announced
 * through Changed, and Stop ends the threads before the shared state goes away.
 */
#include "app/services/document_read_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/files/memory_cap.h"

namespace app {
namespace {

// What each thread reading ahead may keep in flight, so that a few large frames keep all busy.
constexpr std::size_t BytesInFlightPerThread = std::size_t{256} << 20;

// Text, what the reader makes of it, and the document parts made of that, at their peak together.
constexpr std::size_t BytesPerFileByte = 3;

// A file smaller than this parses in less time than handing it over between threads takes.
constexpr std::size_t SmallestFileAhead = std::size_t{16} << 10;
// Likewise for the faces of a document freed on a thread.
constexpr std::size_t SmallestFreeAhead = 4096;

// Works on the text alone, without the disk: "a/./b.obj" and "a/x/../b.obj" both become "a/b.obj",
// while a link and its target keep different keys.
std::string Normal(const std::string& file) {
    return std::filesystem::path(file).lexically_normal().string();
}

}  // namespace

// The entries and waiters_ get their final size before the first thread starts, because the
// threads keep references into both.
DocumentReadAhead::DocumentReadAhead(std::vector<std::string> files, std::size_t threadCount,
                                     std::size_t bytesInFlight, std::size_t smallestFile)
    : budget_(bytesInFlight), smallest_(smallestFile) {
    entries_.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The key is made before the name is moved away. For a name listed twice, emplace keeps
        // the first index.
        indexOf_.emplace(Normal(files[i]), i);
        entries_[i].file = std::move(files[i]);
    }
    threadCount = std::min(threadCount, entries_.size());
    // With no threads, threads_ and waiters_ stay empty, which Take, FreeLater and the destructor
    // test for.
    if (threadCount == 0) return;
    memory::SetAheadRelease([this] { Stop(); });
    waiters_.resize(threadCount);
    threads_.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t) threads_.emplace_back([this, t] { Work(t); });
}

DocumentReadAhead::~DocumentReadAhead() {
    Stop();
    if (!waiters_.empty()) memory::SetAheadRelease(nullptr);
}

// stat follows links, so the identity is that of the file behind one. Times are joined into
// nanoseconds: 5 s and 7 ns give 5000000007. The change time also catches a rewrite whose
// modification time was set back.
bool DocumentReadAhead::IdentityOf(const std::string& file, Identity& out) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    out.device = status.st_dev;
    out.inode = status.st_ino;
    out.size = static_cast<unsigned long long>(status.st_size);
    out.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    out.changed = status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec;
    return true;
}

// Called with mutex_ held, so that a thread going to sleep in Wait cannot miss the new generation.
void DocumentReadAhead::Changed() {
    ++generation_;
    changed_.notify_all();
}

void DocumentReadAhead::Wait(std::unique_lock<std::mutex>& lock, std::size_t thread) {
    Waiter& waiter = waiters_[thread];
    waiter.waiting = true;
    waiter.seen = generation_;
    idle_.notify_all();
    // Comparing generations rather than a condition lets one wait serve every reason to wake; a
    // spurious wake finds the same number and sleeps on.
    changed_.wait(lock, [&] { return generation_ != waiter.seen; });
    waiter.waiting = false;
}

// A thread that was notified but has not run yet still says waiting, so its number is compared
// too: seen 7 with generation_ 8 is not idle. With no threads the answer is true at once.
bool DocumentReadAhead::Idle() const {
    return std::all_of(waiters_.begin(), waiters_.end(), [&](const Waiter& waiter) {
        return waiter.done || (waiter.waiting && waiter.seen == generation_);
    });
}

// Zeroing held makes a second call for the same entry subtract nothing. The caller calls Changed,
// since threads may be waiting for these bytes.
void DocumentReadAhead::GiveBack(Entry& entry) {
    inFlight_ -= entry.held;
    memory::GiveBackAhead(entry.held);
    entry.held = 0;
}

// A claimed entry is only marked here; its thread finds the mark when it next holds the lock.
void DocumentReadAhead::Drop(Entry& entry) {
    if (entry.state == State::Taken) return;
    if (entry.state != State::Reading) {
        entry.parts = {};
        GiveBack(entry);
    }
    entry.state = State::Dropped;  // one being read gives back what it holds when its read ends
}

// Moves the grant over entries already decided and stops at one still claimed. With next_ at 5 and
// entries 2 reading, 3 failed and 4 claimed, granted_ goes from 2 to 4.
void DocumentReadAhead::PassGranted() {
    while (granted_ < next_ && entries_[granted_].state != State::Claimed) ++granted_;
}

// The lock is held throughout except around the slow steps: the stat, the read and the freeing of
// parts. After each of these the state is looked at again, as Take or Stop may have changed it
// meanwhile.
void DocumentReadAhead::Work(std::size_t thread) {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!toFree_.empty()) {
            ObjDocumentParts freed = std::move(toFree_.back());
            toFree_.pop_back();
            lock.unlock();
            freed = {};
            lock.lock();
            continue;
        }
        // A thread out of files sleeps instead of ending, because FreeLater may still bring it
        // work.
        if (next_ >= entries_.size()) {
            Wait(lock, thread);
            continue;
        }
        const std::size_t index = next_++;
        Entry& entry = entries_[index];
        if (entry.state != State::Waiting) continue;
        entry.state = State::Claimed;
        lock.unlock();
        Identity before;
        const bool known = IdentityOf(entry.file, before);
        lock.lock();
        if (known && before.size < smallest_ && entry.state == State::Claimed) {
            // Read at its turn; it holds no bytes, so it need not wait for its grant.
            entry.state = State::Failed;
            const std::size_t grantedBefore = granted_;
            PassGranted();
            if (granted_ != grantedBefore) Changed();
            continue;
        }
        // A file of 10 MiB counts as 30 MiB. When the stat failed the size is 0, and the loop
        // below gives up before using it.
        const std::size_t bytes = static_cast<std::size_t>(before.size) * BytesPerFileByte;
        while (!stopping_ && entry.state == State::Claimed) {
            if (granted_ == index) {
                // Not there, or not a file: its turn tells why.
                if (!known) {
                    entry.state = State::Failed;
                    break;
                }
                // The inner min keeps the unsigned subtraction from wrapping once a lone large
                // file has passed the budget: with a budget of 256 MiB and 700 in flight, 0 is
                // left. With 200 in flight, 56 MiB are left. Nothing in flight lets any size
                // through.
                if (inFlight_ == 0 || bytes <= budget_ - std::min(budget_, inFlight_)) {
                    if (memory::TakeAhead(bytes)) {
                        entry.state = State::Reading;
                        entry.held = bytes;
                        entry.identity = before;
                        inFlight_ += bytes;
                        ++reading_;
                        break;
                    }
                    // Too much for the memory cap even alone: read at its turn.
                    if (inFlight_ == 0) {
                        entry.state = State::Failed;
                        break;
                    }
                }
            }
            Wait(lock, thread);
        }
        // Still claimed here means that stopping_ ended the loop.
        if (entry.state == State::Claimed) entry.state = State::Dropped;
        PassGranted();
        Changed();
        if (entry.state != State::Reading) continue;

        lock.unlock();
        ObjDocumentParts parts;
        std::string error;
        Identity after;
        // The identity is taken on both sides of the read, so a file rewritten while it was being
        // read counts as failed.
        const bool read = ReadObjDocumentParts(entry.file, parts, error) && IdentityOf(entry.file, after) &&
                          after == before;
        if (!read) parts = {};
        lock.lock();
        --reading_;
        // Drop left the bytes of an entry in reading to this thread, so they are given back here.
        if (stopping_ || entry.state == State::Dropped || !read) {
            entry.state = stopping_ || entry.state == State::Dropped ? State::Dropped : State::Failed;
            GiveBack(entry);
            lock.unlock();
            parts = {};  // freed outside the lock
            lock.lock();
        } else {
            entry.parts = std::move(parts);
            entry.state = State::Ready;
        }
        Changed();
    }
    waiters_[thread].done = true;
    idle_.notify_all();
    changed_.notify_all();
}

// Only moves forward: an index before turn_, which includes a second request for the same file,
// answers false.
bool DocumentReadAhead::Take(const std::string& file, ObjDocumentParts& out) {
    out = {};
    if (threads_.empty()) return false;
    const auto found = indexOf_.find(Normal(file));
    if (found == indexOf_.end()) return false;
    const std::size_t index = found->second;
    ObjDocumentParts parts;
    Identity read;
    {
        std::unique_lock lock(mutex_);
        if (stopping_ || index < turn_) return false;
        // The threads wait for bytes given back, the grant moving on, or the entry they claimed
        // being dropped; a change of nothing of these need not wake them all, file after file.
        const std::size_t heldBefore = inFlight_, grantedBefore = granted_;
        bool claimDropped = false;
        for (std::size_t skipped = turn_; skipped < index; ++skipped) {
            claimDropped |= entries_[skipped].state == State::Claimed;
            Drop(entries_[skipped]);
        }
        turn_ = index + 1;
        // Threads skip what the caller has passed. With turn_ 2, next_ 3 and index 5, entries 2 to
        // 4 are dropped and both counters become 6.
        next_ = std::max(next_, turn_);
        Entry& entry = entries_[index];
        claimDropped |= entry.state == State::Claimed;
        // No read has begun, so the caller reads the file itself instead of waiting for a grant.
        if (entry.state == State::Waiting || entry.state == State::Claimed) entry.state = State::Dropped;
        PassGranted();
        if (claimDropped || inFlight_ != heldBefore || granted_ != grantedBefore) Changed();
        changed_.wait(lock, [&] { return entry.state != State::Reading; });
        if (entry.state != State::Ready) {
            const std::size_t held = inFlight_;
            Drop(entry);
            if (inFlight_ != held) Changed();
            return false;
        }
        parts = std::move(entry.parts);
        read = entry.identity;
        const bool held = entry.held > 0;
        GiveBack(entry);
        entry.state = State::Taken;
        if (held) Changed();
    }
    Identity now;
    // Compared once more because the parts may have lain ready for a long time since the thread's
    // own check.
    if (!IdentityOf(file, now) || now != read) return false;
    out = std::move(parts);
    return true;
}

// On each early return the parts are freed right here, by the caller. freed is declared before the
// lock, so it is destroyed after the lock is released.
void DocumentReadAhead::FreeLater(ObjDocumentParts&& parts) {
    ObjDocumentParts freed = std::move(parts);
    // A few faces are freed sooner here than a thread can be woken to free them.
    std::size_t faces = 0;
    for (const ObjDocumentParts::Object& object : freed.objects) faces += object.faces.size();
    if (faces < SmallestFreeAhead) return;
    std::lock_guard lock(mutex_);
    if (threads_.empty() || stopping_) return;
    toFree_.push_back(std::move(freed));
    Changed();
}

// A read underway is not interrupted but waited for; after that no thread owns parts of an entry,
// and Drop can give back everything. toFree_ is cleared without the lock because the threads have
// been joined. A second call finds nothing left to do.
void DocumentReadAhead::Stop() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        Changed();
        changed_.wait(lock, [&] { return reading_ == 0; });
        for (Entry& entry : entries_) Drop(entry);
    }
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    toFree_.clear();
}

std::size_t DocumentReadAhead::BytesInFlight() {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void DocumentReadAhead::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return Idle(); });
}

// For 4 jobs this gives 3 threads and 768 MiB in flight; for 0 or 1 job, no threads, and each file
// is read at its turn.
DocumentReadAhead ReadAheadForJobs(std::vector<std::string> files, std::size_t jobs) {
    const std::size_t threads = jobs > 1 ? jobs - 1 : 0;
    return DocumentReadAhead(std::move(files), threads, threads * BytesInFlightPerThread, SmallestFileAhead);
}

std::vector<std::string> SourceFiles(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const std::string& name : names) files.push_back((std::filesystem::path(folder) / name).string());
    return files;
}

EptDocument* LoadObjDocument(DocumentReadAhead& readAhead, const std::string& file, std::string* error) {
    ObjDocumentParts parts;
    return readAhead.Take(file, parts) ? AdoptObjDocument(file, std::move(parts), error)
                                       : LoadObjDocument(file, error);
}

}  // namespace app
