// OBJ files read on other threads before the module asks for them, so that a job loading many
// documents in a known order finds each one ready at its turn. What the module sees does not change:
// a file read ahead is handed over only when it read whole and has not changed since (same size,
// modification and change times, device and inode); anything else is read again at its turn, by the
// same path as without reading ahead, so every refusal and its reason comes at that file's turn.
// Reads ahead go through that path as well, so a read fault played for a file (app/files/faults.h)
// fails its read ahead, and the file's turn meets the fault again and reports it there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/scene/obj_document.h"

namespace app {

class DocumentReadAhead {
public:
    // files: in the order they will be asked for. Up to `threads` files are read at once, and no new
    // one is started while the bytes in flight (three times each file's size, for its text, what is
    // read from it and the parts made of that, until it is taken or dropped) would pass bytesInFlight
    // or the memory cap (app/files/memory_cap.h); a file alone is read even when over bytesInFlight.
    // Files smaller than smallestFile are read at their turn: they parse sooner than a hand-over takes.
    // No threads: nothing is read ahead. Gives up all it holds when the module needs the memory.
    DocumentReadAhead(std::vector<std::string> files, std::size_t threads, std::size_t bytesInFlight,
                      std::size_t smallestFile = 0);
    ~DocumentReadAhead();  // Stop()
    DocumentReadAhead(const DocumentReadAhead&) = delete;
    DocumentReadAhead& operator=(const DocumentReadAhead&) = delete;

    // The parts of file, when it was read ahead, read whole, and is unchanged since. The files listed
    // before it that were not taken are dropped, and reading goes on after it; a file asked for twice
    // is read at its turn the second time. False, out empty, when the file is to be read at its turn.
    bool Take(const std::string& file, ObjDocumentParts& out);
    // Frees parts on one of the threads, when there are any: a document's faces are millions of
    // small blocks, and freeing them is work the caller need not wait for.
    void FreeLater(ObjDocumentParts&& parts);
    // Reads nothing more, waits for the reads underway and drops all that is not taken.
    void Stop();

    // For tests: what is held now, and waiting until no read is underway or can start.
    std::size_t BytesInFlight();
    void WaitUntilIdle();

private:
    enum class State { Waiting, Claimed, Reading, Ready, Failed, Dropped, Taken };
    struct Identity {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        std::string file;
        State state = State::Waiting;
        Identity identity;
        std::size_t held = 0;  // bytes counted in flight for it
        ObjDocumentParts parts;
    };

    static bool IdentityOf(const std::string& file, Identity& out);
    void Work(std::size_t thread);
    // Until Changed() is called again; tells WaitUntilIdle once it has seen every change.
    void Wait(std::unique_lock<std::mutex>& lock, std::size_t thread);
    void Changed();
    void Drop(Entry& entry);
    void GiveBack(Entry& entry);
    void PassGranted();
    bool Idle() const;

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> indexOf_;  // by the file's lexically normal path
    const std::size_t budget_;
    const std::size_t smallest_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;     // the first entry no thread has claimed
    std::size_t granted_ = 0;  // bytes are granted in list order: the first entry not yet past that
    std::size_t turn_ = 0;     // the first entry not yet asked for
    std::size_t inFlight_ = 0;
    std::size_t reading_ = 0;  // entries being read now
    std::vector<ObjDocumentParts> toFree_;
    bool stopping_ = false;
    std::condition_variable idle_;
    std::uint64_t generation_ = 0;  // of changes the threads wait for
    struct Waiter {
        bool waiting = false, done = false;
        std::uint64_t seen = 0;
    };
    std::vector<Waiter> waiters_;  // one a thread
    std::vector<std::thread> threads_;
};

// For a job working on `jobs` files at once: its own thread, and jobs - 1 reading ahead with 256 MiB
// in flight each, of files from 16 KiB on.
DocumentReadAhead ReadAheadForJobs(std::vector<std::string> files, std::size_t jobs);

// The files of folder by their names, joined as the folder's listing joins them.
std::vector<std::string> SourceFiles(const std::string& folder, const std::vector<std::string>& names);

// LoadObjDocument, taking the file's parts from readAhead where they were read ahead.
EptDocument* LoadObjDocument(DocumentReadAhead& readAhead, const std::string& file, std::string* error);

}  // namespace app
