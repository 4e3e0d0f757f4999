// OBJ files read on other threads before they are asked for, so that a job loading many documents
// in a known order finds each one ready at its turn. Each file is cut into pieces where statements
// start, and the threads read the pieces of the next files side by side, a large file by all of
// them at once; a document is made of a file's pieces once all are read.
//
// The documents are for a converter: they hold the objects and their points, and no faces or
// texture coordinates (the module cannot ask for those), though every check of a face is made.
// What the converter sees does not change: a file read ahead is handed over only when it read whole
// and has not changed since (same size, modification and change times, device and inode), and when
// its pieces read alone as they read from the start; anything else is read again at its turn, from
// its start, so every refusal and its reason comes at that file's turn. Reads ahead open the file
// as a read at its turn does, so a read fault played for a file (app/files/faults.h) fails its read
// ahead, and the file's turn meets the fault again and reports it there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/files/file_contents.h"
#include "app/formats/obj_reader.h"
#include "app/scene/ahead_budget.h"
#include "app/scene/obj_document.h"

namespace app {

class DocumentReadAhead {
public:
    struct Limits {
        std::size_t threads = 0;        // none: nothing is read ahead
        std::size_t bytesInFlight = 0;  // held by pieces read or being read and not yet taken
        std::size_t filesInFlight = 1;  // opened and not yet taken
        std::size_t smallestFile = 0;   // smaller files are read at their turn: they parse sooner
                                        // than a hand-over between threads takes
        std::size_t pieceBytes = std::size_t{1} << 20;
    };

    // files: in the order they will be asked for. A piece is read only while what is held stays
    // within limits.bytesInFlight and the budget; a piece alone is read even when over them, and the
    // pieces of the file whose turn it is are read by the thread asking for it as well, outside
    // both. Gives up all it holds when the budget's memory is needed elsewhere.
    DocumentReadAhead(std::vector<std::string> files, const Limits& limits, AheadBudget& budget);
    ~DocumentReadAhead();  // Stop()
    DocumentReadAhead(const DocumentReadAhead&) = delete;
    DocumentReadAhead& operator=(const DocumentReadAhead&) = delete;

    // A new document of the file's objects and points (see LoadObjDocument keeping points), from
    // what was read ahead when Take hands it over, else read at its turn. Null, leaving no document
    // behind, when the file is refused; error, when given, then holds why.
    EptDocument* Load(const std::string& file, std::string* error);

    // The parts of file, when it was read ahead, read whole, and is unchanged since; while its pieces
    // are being read, the caller reads the ones left with the threads. The files listed before it
    // that were not taken are dropped, and reading goes on after it; a file asked for twice is read
    // at its turn the second time. False, out empty, when the file is to be read at its turn.
    bool Take(const std::string& file, ObjDocumentParts& out);
    // Reads nothing more, waits for the reads underway and drops all that is not taken.
    void Stop();

    // For tests: what is held now, and waiting until no read is underway or can start.
    std::size_t BytesInFlight();
    void WaitUntilIdle();

private:
    enum class State { Waiting, Opening, Reading, Joining, Ready, Failed, Dropped, Taken };
    struct Entry {
        std::string file;
        State state = State::Waiting;
        OpenedFile opened;  // while its pieces are read
        std::size_t pieceCount = 0, claimed = 0, finished = 0;
        std::size_t underway = 0;  // pieces being read now
        bool readWhole = true;     // every piece read so far read whole
        std::vector<ObjPiece> pieces;
        ObjDocumentParts parts;  // once Ready
        std::size_t held = 0;    // bytes counted in flight for it
    };
    struct Claim {
        std::size_t entry = 0, piece = 0, charged = 0;
    };

    void Work();
    // The next piece to read, of the first file that has one, charged to the bytes in flight. False
    // when none may start.
    bool ClaimPiece(Claim& claim);
    // Reads a claimed piece outside the lock, and joins its file's pieces when it was the last.
    void ReadClaimed(std::unique_lock<std::mutex>& lock, const Claim& claim, ReadBuffer& buffer);
    // Opens the next file not yet opened, when the limits let one more be in flight.
    bool OpenNext(std::unique_lock<std::mutex>& lock);
    // Opens the entry outside the lock and cuts it into pieces; Failed when it is to be read at its turn.
    void Open(std::unique_lock<std::mutex>& lock, std::size_t index);
    // The entry's document made of its pieces outside the lock: Ready, or Failed.
    void Join(std::unique_lock<std::mutex>& lock, std::size_t index);
    // The piece's text, from where its first statement starts to where the next piece's does, read
    // into out. False when the file gave less than it holds, or memory ran out.
    bool ReadPiece(const Entry& entry, std::size_t piece, ReadBuffer& buffer, ObjPiece& out) const;
    std::size_t PieceBytes() const;
    std::size_t PieceCharge(const Entry& entry, std::size_t piece) const;

    void SetState(Entry& entry, State state);
    bool TakeBytes(std::size_t bytes);
    void Charge(Entry& entry, std::size_t from, std::size_t to);
    // Frees what the entry holds, and what it counts in flight.
    void Release(Entry& entry);
    // Drops an entry not taken; one a thread works on is released by that thread when it is done.
    void Drop(Entry& entry);
    void KeepSpare(std::vector<EptPoint>&& points);
    // A thread's work outside the lock ended.
    void Done();
    // Whether an idle worker is to be woken: to claim a piece, or to open files, the budget aside.
    bool WorkAvailable() const;
    // After anything that may let a worker go on: wakes one, which passes it on when there is more.
    void WakeAWorker();
    std::size_t IndexOf(const Entry& entry) const {
        return static_cast<std::size_t>(&entry - entries_.data());
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> indexOf_;  // by the file's lexically normal path
    const Limits limits_;
    const std::size_t threadCount_;
    AheadBudget& budget_;
    std::mutex mutex_;
    std::condition_variable workerWake_;   // work that an idle worker may take, or stopping
    std::condition_variable turnChanged_;  // the entry whose turn it is changed its state
    std::condition_variable idle_;         // a worker went idle, or nothing is read any more
    std::size_t opened_ = 0;               // the first entry not yet opened
    std::size_t claimFrom_ = 0;            // no entry before it has a piece left to claim
    std::size_t turn_ = 0;                 // the first entry not yet asked for
    std::size_t awaited_ = SIZE_MAX;       // the entry its caller waits for
    std::size_t inFlight_ = 0;
    std::size_t filesInFlight_ = 0;
    std::size_t busy_ = 0;  // threads working outside the lock on an entry
    std::size_t idleWorkers_ = 0;
    std::uint64_t changes_ = 0;                 // of what may let a worker go on
    std::uint64_t idleSince_ = 0;               // the changes the last worker to go idle had seen
    std::vector<std::vector<EptPoint>> spare_;  // pieces' points, kept for the next pieces
    ReadBuffer callerBuffer_;                   // for the pieces its caller reads
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// For a job working on `jobs` files at once: its own thread and jobs - 1 reading ahead (no more
// than the machine runs at once: more only wait for each other), with 32 MiB in flight each, of
// files from 16 KiB on, the memory counted by budget.
DocumentReadAhead ReadAheadForJobs(std::vector<std::string> files, std::size_t jobs, AheadBudget& budget);

// The files of folder by their names, joined as the folder's listing joins them.
std::vector<std::string> SourceFiles(const std::string& folder, const std::vector<std::string>& names);

}  // namespace app
