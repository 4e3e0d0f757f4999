/*
 * Worker threads go through a fixed list of files ahead of the caller, sharing one array of
 * entries under one mutex. An entry is opened, its pieces are claimed in order and read with the
 * mutex released, and the thread that finishes the last piece joins them into parts. Take hands
 * the parts over at the file's turn, and Load reads the file afresh when it cannot. Functions
 * given the lock expect it held and return with it held, though they may release it between. The
 * entry's state and underway show which entries are being worked on, so that Drop leaves their
 * memory alone.
 */
#include "app/scene/document_read_ahead.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "app/files/interrupts.h"

namespace app {
namespace {

// What each thread reading ahead may keep in flight: a few large frames' points ahead of the turn.
constexpr std::size_t BytesInFlightPerThread = std::size_t{32} << 20;
// Files opened ahead for each thread: enough to keep it busy on small files, few enough to hold little.
constexpr std::size_t FilesInFlightPerThread = 4;
// A file smaller than this parses in less time than handing it over between threads takes.
constexpr std::size_t SmallestFileAhead = std::size_t{16} << 10;

// A piece is charged, until it is read, for its text and the most points that text can give: a
// point takes at least 8 bytes of text ("v 0 0 0\n") and 12 of memory, in a vector up to twice its size.
constexpr std::size_t ChargePerPieceByte = 4;
// Below this a piece could not see the bytes before it that tell where its first statement starts.
constexpr std::size_t SmallestPiece = 16;
// How far past its end a piece reads at first, for the statement that runs on over its end.
constexpr std::size_t PieceTail = std::size_t{64} << 10;
// Pieces' points kept for the next pieces, so that the threads reuse them instead of growing heaps.
constexpr std::size_t SparesPerThread = 4;

// Works on the text of the path alone, so "in/./a.obj" and "in/a.obj" give one key without
// touching the disk, while two links to one file stay two keys.
std::string Normal(const std::string& file) {
    return std::filesystem::path(file).lexically_normal().string();
}

// Counts capacities, not sizes: a reused points vector may hold far more memory than this piece
// filled.
std::size_t ResultBytes(const ObjPiece& piece) {
    std::size_t bytes = piece.points.capacity() * sizeof(EptPoint);
    for (const ObjPiece::Start& start : piece.objects) bytes += sizeof start + start.name.capacity();
    return bytes;
}

}  // namespace

DocumentReadAhead::DocumentReadAhead(std::vector<std::string> files, const Limits& limits,
                                     AheadBudget& budget)
    : entries_(files.size()),
      limits_(limits),
      threadCount_(std::min(limits.threads, files.size())),
      budget_(budget) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The key is made before the name is moved out on the next line. For a file listed twice
        // emplace keeps the first index, so the later entry is never found by name.
        indexOf_.emplace(Normal(files[i]), i);
        entries_[i].file = std::move(files[i]);
    }
    if (threadCount_ == 0) return;
    // Set before any thread starts, so the budget can call for its memory as soon as the first
    // piece is charged.
    budget_.WhenNeeded([this] { Stop(); });
    threads_.reserve(threadCount_);
    for (std::size_t t = 0; t < threadCount_; ++t) threads_.emplace_back([this] { Work(); });
}

DocumentReadAhead::~DocumentReadAhead() {
    Stop();
    if (threadCount_ > 0) budget_.WhenNeeded(nullptr);
}

EptDocument* DocumentReadAhead::Load(const std::string& file, std::string* error) {
    ObjDocumentParts parts;
    if (Take(file, parts)) return AdoptObjDocument(file, std::move(parts), error);
    return LoadObjDocument(file, error, ObjKeep::Points);
}

// Pieces of opened files come before opening another. The lock is held from the two failed
// attempts to the wait, so no wake between them is lost, and a wake without cause only makes the
// loop look again.
void DocumentReadAhead::Work() {
    BeginHostThread();
    ReadBuffer buffer;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Claim claim;
        if (ClaimPiece(claim)) {
            WakeAWorker();  // there may be more for another
            ReadClaimed(lock, claim, buffer);
            continue;
        }
        if (OpenNext(lock)) continue;
        ++idleWorkers_;
        // Remembers which changes this worker had seen when it found nothing to do; WaitUntilIdle
        // compares it with changes_.
        idleSince_ = changes_;
        idle_.notify_all();
        workerWake_.wait(lock);
        --idleWorkers_;
    }
}

bool DocumentReadAhead::ClaimPiece(Claim& claim) {
    // Moves past entries that can give no more pieces. It has to stop at one still Opening, whose
    // pieces are yet to come, or they would never be claimed by a worker.
    while (claimFrom_ < opened_) {
        const Entry& entry = entries_[claimFrom_];
        if (entry.state == State::Opening ||
            (entry.state == State::Reading && entry.claimed < entry.pieceCount))
            break;
        ++claimFrom_;
    }
    for (std::size_t index = claimFrom_; index < opened_; ++index) {
        Entry& entry = entries_[index];
        if (entry.state != State::Reading || entry.claimed == entry.pieceCount) continue;
        const std::size_t charge = PieceCharge(entry, entry.claimed);
        // A refusal ends the search instead of trying a later file, so memory that comes free goes
        // to the earliest file first.
        if (!TakeBytes(charge)) return false;
        entry.held += charge;
        claim = {index, entry.claimed++, charge};
        return true;
    }
    return false;
}

std::size_t DocumentReadAhead::PieceBytes() const { return std::max(limits_.pieceBytes, SmallestPiece); }

// The factor 4 is 1 for the text and 2 * 12 / 8 = 3 for the points. With pieces of 1 MiB, a file
// of 2.5 MiB is charged 4 MiB for each of its first two pieces and 2 MiB for the last, plus the
// ObjPiece itself each time.
std::size_t DocumentReadAhead::PieceCharge(const Entry& entry, std::size_t piece) const {
    const uint64_t size = entry.opened.State().size;
    const uint64_t start = uint64_t{piece} * PieceBytes();
    const uint64_t bytes = std::min<uint64_t>(PieceBytes(), size > start ? size - start : 0);
    return static_cast<std::size_t>(bytes) * ChargePerPieceByte + sizeof(ObjPiece);
}

void DocumentReadAhead::ReadClaimed(std::unique_lock<std::mutex>& lock, const Claim& claim,
                                    ReadBuffer& buffer) {
    // These references outlive the unlock: entries_ is never resized after construction, and
    // pieces is not released while underway is above 0. Each piece index is claimed once, so no
    // other thread writes to this piece.
    Entry& entry = entries_[claim.entry];
    ObjPiece& piece = entry.pieces[claim.piece];
    if (!spare_.empty()) {
        piece.points = std::move(spare_.back());
        spare_.pop_back();
    }
    ++entry.underway;
    ++busy_;
    lock.unlock();
    const bool read = ReadPiece(entry, claim.piece, buffer, piece);
    lock.lock();
    // busy_ may reach 0 here and rise again in Join, but the lock is held all the while, so a
    // thread waiting for 0 does not see the gap.
    Done();
    --entry.underway;
    ++entry.finished;
    entry.readWhole = entry.readWhole && read;
    // Replaces the estimate by what the piece really holds, never by more. The caller's own pieces
    // were charged 0 and give nothing back.
    if (claim.charged > 0) Charge(entry, claim.charged, std::min(claim.charged, ResultBytes(piece)));
    // The entry was dropped while pieces were being read, and Drop left the release to the last
    // thread to come back.
    if (entry.state == State::Dropped) {
        if (entry.underway == 0) Release(entry);
        WakeAWorker();
    } else if (entry.finished == entry.pieceCount) {
        Join(lock, claim.entry);
    }
}

// Runs without the lock, so it may only use what stays fixed while pieces are read. Offsets in
// text count from start - lead: with pieces of 1 MiB, piece 1 reads from byte 1048573, its own
// first byte is at offset 3, and the next piece's is at 1048579.
bool DocumentReadAhead::ReadPiece(const Entry& entry, std::size_t index, ReadBuffer& buffer,
                                  ObjPiece& out) const {
    const uint64_t size = entry.opened.State().size;
    const uint64_t start = uint64_t{index} * PieceBytes();
    const uint64_t end = std::min<uint64_t>(size, start + PieceBytes());
    // The bytes just before the piece tell whether a statement starts at its first byte.
    const uint64_t lead = std::min<uint64_t>(start, 3);
    const bool last = end == size;
    uint64_t windowEnd = last ? size : std::min<uint64_t>(size, end + PieceTail);
    std::size_t have = 0;  // of the window, read from start - lead on
    try {
        for (;;) {
            const auto want = static_cast<std::size_t>(windowEnd - (start - lead));
            // On a later round the first have bytes are in the buffer already, and only the rest
            // of the window is read.
            buffer.Reserve(want, have);
            if (!entry.opened.ReadAt(start - lead + have, want - have, buffer.Data() + have)) return false;
            have = want;
            const std::string_view text(buffer.Data(), want);
            // The piece holds the statements that start from its first byte up to the next piece's.
            const std::size_t nextPiece = static_cast<std::size_t>(lead + (end - start));
            const std::size_t from = index == 0 ? 0 : StatementStart(text, static_cast<std::size_t>(lead));
            if (from >= nextPiece) {
                ReadObjPiece({}, false, out);  // a statement from before it runs over all of it
                return true;
            }
            std::size_t to = text.size();
            if (!last) {
                to = StatementStart(text, nextPiece);
                // No further statement start was found before the window's end. If the window ends
                // with the file, the last statement simply runs to there; otherwise more must be
                // read to see where it ends.
                if (to == text.size() && windowEnd < size) {
                    // Triples the part past the piece's end, 64 KiB, then 192, then 576, so a very
                    // long statement takes few rounds. The file's size caps it, which ends the
                    // loop.
                    windowEnd = std::min<uint64_t>(size, windowEnd + 2 * (windowEnd - end));
                    continue;  // its last statement runs on past what was read
                }
            }
            ReadObjPiece(text.substr(from, to - from), index == 0, out);
            return true;
        }
    } catch (const std::bad_alloc&) {
        // Leaves readWhole false, so the join fails and the file is read at its turn.
        return false;
    }
}

bool DocumentReadAhead::OpenNext(std::unique_lock<std::mutex>& lock) {
    if (opened_ >= entries_.size() || filesInFlight_ >= limits_.filesInFlight ||
        inFlight_ >= limits_.bytesInFlight)
        return false;
    // The index is taken under the lock, before Open releases it, so two workers cannot open the
    // same entry. True means only that the list moved on, and the worker looks for pieces again.
    const std::size_t index = opened_++;
    if (entries_[index].state == State::Waiting) Open(lock, index);
    return true;
}

void DocumentReadAhead::Open(std::unique_lock<std::mutex>& lock, std::size_t index) {
    Entry& entry = entries_[index];
    // Set before the lock is released: a Drop meanwhile sees Opening and leaves closing the file
    // to this thread.
    SetState(entry, State::Opening);
    ++busy_;
    lock.unlock();
    const bool opened = entry.opened.Open(entry.file);
    const bool ahead = opened && entry.opened.State().size >= limits_.smallestFile;
    if (!ahead) entry.opened.Close();  // not there, unreadable or small: read at its turn
    lock.lock();
    Done();
    if (entry.state == State::Dropped) {
        Release(entry);
    } else if (!ahead) {
        SetState(entry, State::Failed);
    } else {
        const uint64_t size = entry.opened.State().size;
        // Rounds up, so 2.5 MiB in pieces of 1 MiB makes 3. An empty file still gets one piece,
        // since the join is started by a piece that finishes.
        entry.pieceCount =
            static_cast<std::size_t>(std::max<uint64_t>(1, (size + PieceBytes() - 1) / PieceBytes()));
        try {
            entry.pieces.resize(entry.pieceCount);
            SetState(entry, State::Reading);
        } catch (const std::bad_alloc&) {
            Release(entry);
            SetState(entry, State::Failed);
        }
    }
    // Wakes after every outcome: there are new pieces to claim, or a place among the files in
    // flight came free.
    WakeAWorker();
}

void DocumentReadAhead::Join(std::unique_lock<std::mutex>& lock, std::size_t index) {
    Entry& entry = entries_[index];
    // No piece is underway now, so Drop releases the entry at once, before Stop can go on.
    if (stopping_) {
        Drop(entry);
        return;
    }
    SetState(entry, State::Joining);
    ++busy_;
    lock.unlock();
    // Checked after the last piece and before closing, so that pieces read before and after a
    // change are not joined into one document.
    const bool whole = entry.readWhole && entry.opened.Unchanged();
    entry.opened.Close();
    ObjDocumentParts parts;
    bool joined = false;
    try {
        ObjData data;
        std::string error;
        joined = whole && JoinObjPieces(entry.pieces, UnnamedObjectOf(entry.file), data) &&
                 MakeObjDocumentParts(std::move(data), parts, error);
    } catch (const std::bad_alloc&) {
        parts = {};
    }
    // Moved out of the entry so that vectors too many to keep are freed after the lock is let go.
    // Drop does not touch a Joining entry's memory, so this needs no lock.
    std::vector<ObjPiece> pieces = std::move(entry.pieces);
    if (!joined) parts = {};
    lock.lock();
    for (ObjPiece& piece : pieces) KeepSpare(std::move(piece.points));
    if (entry.state != State::Dropped && joined) {
        entry.parts = std::move(parts);
        // The entry stays charged while it is Ready; Take or Drop gives the bytes back.
        SetState(entry, State::Ready);
    } else {
        Release(entry);
        if (entry.state != State::Dropped) SetState(entry, State::Failed);
        WakeAWorker();
    }
    lock.unlock();
    pieces = {};  // what was not kept is freed outside the lock
    lock.lock();
    // Comes after the pieces are freed, so Stop does not get past its wait while that memory is
    // still held.
    Done();
}

bool DocumentReadAhead::Take(const std::string& file, ObjDocumentParts& out) {
    out = {};
    if (threadCount_ == 0) return false;
    const auto found = indexOf_.find(Normal(file));
    if (found == indexOf_.end()) return false;
    const std::size_t index = found->second;
    ObjDocumentParts parts;
    FileState read;
    {
        std::unique_lock lock(mutex_);
        if (stopping_ || index < turn_) return false;
        // With turn_ at 2, asking for entry 5 drops 2, 3 and 4 and sets turn_ to 6; asking for 3
        // later returns false above.
        for (std::size_t skipped = turn_; skipped < index; ++skipped) Drop(entries_[skipped]);
        turn_ = index + 1;
        Entry& entry = entries_[index];
        if (entry.state == State::Waiting) {
            // Not reached yet: opened here, so that the threads read its pieces with this one.
            opened_ = std::max(opened_, index + 1);
            Open(lock, index);
        }
        // From here SetState on this entry notifies turnChanged_. The lock is held from this line
        // to the wait, so no change of state slips by.
        awaited_ = index;
        while (!stopping_) {
            if (entry.state == State::Reading && entry.claimed < entry.pieceCount) {
                // Charged 0, so the caller gets on with its file even when the limits or the
                // budget stop the workers.
                const Claim claim{index, entry.claimed++, 0};
                ReadClaimed(lock, claim, callerBuffer_);
                continue;
            }
            if (entry.state != State::Opening && entry.state != State::Reading &&
                entry.state != State::Joining)
                break;
            turnChanged_.wait(lock);
        }
        awaited_ = SIZE_MAX;
        if (entry.state != State::Ready) {
            Drop(entry);
            WakeAWorker();
            return false;
        }
        parts = std::move(entry.parts);
        read = entry.opened.State();
        // The parts now belong to the caller, and their memory no longer counts as read ahead.
        Charge(entry, entry.held, 0);
        SetState(entry, State::Taken);
        WakeAWorker();
    }
    FileState now;
    // Asks by path, outside the lock, so a file replaced under its name since it was opened is
    // refused too.
    if (!StateOf(file, now) || now != read) return false;
    out = std::move(parts);
    return true;
}

// Once busy_ is 0, each Drop can release its entry at once. The threads are joined without the
// lock, which they need to leave Work. A second call finds entries dropped and threads joined.
void DocumentReadAhead::Stop() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        workerWake_.notify_all();
        turnChanged_.notify_all();
        idle_.wait(lock, [&] { return busy_ == 0; });
        for (Entry& entry : entries_) Drop(entry);
        spare_.clear();
    }
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void DocumentReadAhead::SetState(Entry& entry, State state) {
    const auto inFlight = [](State s) {
        return s == State::Opening || s == State::Reading || s == State::Joining || s == State::Ready;
    };
    // Counts only the crossing: Waiting to Opening adds one, Opening to Reading changes nothing,
    // Ready to Taken takes one off.
    filesInFlight_ = filesInFlight_ + (inFlight(state) ? 1 : 0) - (inFlight(entry.state) ? 1 : 0);
    entry.state = state;
    if (IndexOf(entry) == awaited_) turnChanged_.notify_all();
}

bool DocumentReadAhead::TakeBytes(std::size_t bytes) {
    // With a limit of 32 MiB and 30 in flight, a charge of 4 is refused, but with nothing in
    // flight even 40 passes this test. The inner min keeps the subtraction from wrapping when more
    // than the limit is held.
    if (inFlight_ > 0 && bytes > limits_.bytesInFlight - std::min(limits_.bytesInFlight, inFlight_))
        return false;
    if (!budget_.Take(bytes)) return false;
    inFlight_ += bytes;
    return true;
}

void DocumentReadAhead::Charge(Entry& entry, std::size_t from, std::size_t to) {
    // Only ever lowers the count: from 100 to 30 gives back 70, from 100 to 130 gives back 0.
    const std::size_t given = from - std::min(from, to);
    entry.held -= given;
    inFlight_ -= given;
    budget_.GiveBack(given);
}

void DocumentReadAhead::Release(Entry& entry) {
    entry.opened.Close();
    for (ObjPiece& piece : entry.pieces) KeepSpare(std::move(piece.points));
    entry.pieces = {};
    entry.parts = {};
    Charge(entry, entry.held, 0);
}

void DocumentReadAhead::Drop(Entry& entry) {
    if (entry.state == State::Taken || entry.state == State::Dropped) return;
    // Judged before SetState overwrites the state it depends on.
    const bool worked = entry.state == State::Opening || entry.state == State::Joining || entry.underway > 0;
    SetState(entry, State::Dropped);
    if (!worked) Release(entry);
}

void DocumentReadAhead::KeepSpare(std::vector<EptPoint>&& points) {
    // A vector not kept stays with its owner, which frees it.
    if (points.capacity() == 0 || spare_.size() >= threadCount_ * SparesPerThread) return;
    points.clear();
    spare_.push_back(std::move(points));
}

void DocumentReadAhead::Done() {
    if (--busy_ == 0) idle_.notify_all();
}

// Looks only at the first piece to claim, as ClaimPiece does. With 8 files in flight allowed,
// opening wakes a worker at 5 or fewer; below 4 allowed the quarter is 0 and one free place is
// enough.
bool DocumentReadAhead::WorkAvailable() const {
    if (stopping_) return false;
    for (std::size_t index = claimFrom_; index < opened_; ++index) {
        const Entry& entry = entries_[index];
        if (entry.state == State::Reading && entry.claimed < entry.pieceCount)
            return inFlight_ == 0 || PieceCharge(entry, entry.claimed) <=
                                         limits_.bytesInFlight - std::min(limits_.bytesInFlight, inFlight_);
    }
    // A file to open wakes a worker only once a quarter of the files in flight were taken: on small
    // files a wake for every file taken costs its taker more than reading it ahead saves.
    return opened_ < entries_.size() && filesInFlight_ + limits_.filesInFlight / 4 < limits_.filesInFlight &&
           inFlight_ < limits_.bytesInFlight;
}

void DocumentReadAhead::WakeAWorker() {
    if (!WorkAvailable()) return;
    // Counted even when no worker is idle, so that one about to go idle records the newest number.
    ++changes_;
    if (idleWorkers_ > 0) workerWake_.notify_one();
}

std::size_t DocumentReadAhead::BytesInFlight() {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

// A worker already notified but not yet running still counts as idle. Its wake raised changes_
// above idleSince_, which keeps this waiting until it has looked and gone idle again.
void DocumentReadAhead::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] {
        return stopping_ || threadCount_ == 0 ||
               (idleWorkers_ == threadCount_ && busy_ == 0 && idleSince_ == changes_);
    });
}

DocumentReadAhead ReadAheadForJobs(std::vector<std::string> files, std::size_t jobs, AheadBudget& budget) {
    const std::size_t machine = std::max(1u, std::thread::hardware_concurrency());
    // For 8 jobs on a machine that runs 4 threads this gives 3, hence 96 MiB and 12 files. For 0
    // or 1 jobs it gives none, and each file is read at its turn.
    const std::size_t threads = std::clamp<std::size_t>(jobs, 1, machine) - 1;
    DocumentReadAhead::Limits limits;
    limits.threads = threads;
    limits.bytesInFlight = threads * BytesInFlightPerThread;
    limits.filesInFlight = std::max<std::size_t>(1, threads * FilesInFlightPerThread);
    limits.smallestFile = SmallestFileAhead;
    // Built directly in the caller's object; the threads hold its address, so it could not be
    // moved afterwards.
    return DocumentReadAhead(std::move(files), limits, budget);
}

std::vector<std::string> SourceFiles(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> files;
    files.reserve(names.size());
    // Keeps the order of names, which the reading ahead follows. A name that is itself an absolute
    // path replaces the folder.
    for (const std::string& name : names) files.push_back((std::filesystem::path(folder) / name).string());
    return files;
}

}  // namespace app
