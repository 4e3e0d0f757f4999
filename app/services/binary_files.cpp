#include "app/services/binary_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/files/faults.h"
#include "app/files/open_file.h"
#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"
#include "app/formats/byte_order.h"
#include "app/services/file_stamps.h"
#include "app/services/guarded.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
// The first refill of a file read: a page, enough for a count, so that the coordinates after it go
// from the disk straight into the caller's array instead of through a buffer's worth of copies.
constexpr std::size_t FirstRefillSize = 4096;
// A cache line: how far into the buffer a block read's refill may start, to match its destination.
constexpr std::size_t CopyAlignment = 64;

}  // namespace

// The cursors come first: the per-value paths touch nothing else. A file not open for reading has
// equal read cursors, one not open for writing equal write cursors, so each fast path needs one test.
struct EptBinaryFile_ {
    unsigned char* readCursor = nullptr;
    unsigned char* readLimit = nullptr;
    unsigned char* writeCursor = nullptr;
    unsigned char* writeLimit = nullptr;
    unsigned char* buffer = nullptr;
    int fd = -1;                     // a file open for reading
    app::ReplacingWriter writer;     // a file open for writing
    int32_t mode = 0;                // 0 when closed, else EPT_FILE_READ or EPT_FILE_WRITE
    bool failed = false;             // a read or write met an error; the values after it are lost
    bool atEnd = false;              // a read met the end of the file: nothing more comes from the disk
    std::uint64_t diskPosition = 0;  // the bytes of a file open for reading that came from the disk
    std::uint64_t openedSize = 0;    // the length of a file open for reading, when it was opened
    EptFileStamp openedStamp{};      // and its stamp then
    std::uint64_t journalId = 0;     // the write journal's entry of a file open for writing
};

namespace app {
namespace {

std::unordered_set<const void*>& LiveFiles() {
    static std::unordered_set<const void*> live;
    return live;
}

std::uint64_t& DiskReadCount() {
    static std::uint64_t reads = 0;
    return reads;
}

struct Journal {
    std::vector<WrittenFile> entries;
    std::vector<std::uint64_t> ids;  // beside entries, so a file finds its own after a clear
    std::uint64_t nextId = 1;
};

Journal& WriteLog() {
    static Journal journal;
    return journal;
}

std::uint64_t StartJournalEntry(const std::string& path) {
    Journal& journal = WriteLog();
    journal.entries.push_back({path, false, false, false, {}});
    journal.ids.push_back(journal.nextId);
    return journal.nextId++;
}

WrittenFile* JournalEntry(std::uint64_t id) {
    Journal& journal = WriteLog();
    for (std::size_t i = journal.ids.size(); i-- > 0;)
        if (journal.ids[i] == id) return &journal.entries[i];
    return nullptr;
}

// Byte order code 1 is little-endian on every platform.
constexpr ByteOrder FileOrder = ByteOrder::Little;

EptBinaryFile* CreateBinaryFile() {
    auto* file = new (std::nothrow) EptBinaryFile_;
    if (!file) return nullptr;
    file->buffer = new (std::nothrow) unsigned char[BufferSize];
    if (!file->buffer) {
        delete file;
        return nullptr;
    }
    LiveFiles().insert(file);
    return file;
}

// Writes size bytes from data where the file stands, as far as the disk takes them; answers how many
// it wrote. Short of all, the file has failed: later values would land after a gap, so the write
// cursors shut and every one is refused.
std::size_t WriteOut(EptBinaryFile* file, const unsigned char* data, std::size_t size) {
    if (file->failed) return 0;
    const std::size_t done = file->writer.WriteThrough(data, size);
    if (file->writer.Failed()) {
        file->failed = true;
        file->writeCursor = file->writeLimit = file->buffer;
    }
    return done;
}

bool Flush(EptBinaryFile* file) {
    const std::size_t size = static_cast<std::size_t>(file->writeCursor - file->buffer);
    if (WriteOut(file, file->buffer, size) != size || file->failed) return false;
    file->writeCursor = file->buffer;
    return true;
}

// Ends what the file object has open. A file written under a temporary name replaces its target
// only when `keep` is asked for and every write, the close and the rename succeeded; otherwise the
// temporary goes and the target stays as it was. Answers whether the file was written whole.
bool EndFile(EptBinaryFile* file, bool keep) {
    const bool writing = file->mode == EPT_FILE_WRITE;
    bool written = !file->failed;
    if (writing) {
        // A device or a pipe has no earlier file to keep: what was written stays written.
        if (keep || file->writer.WritesInPlace()) {
            Flush(file);
            written = file->writer.Commit() && !file->failed;
        } else {
            file->writer.Abandon();
            written = false;
        }
        if (WrittenFile* entry = JournalEntry(file->journalId)) {
            entry->complete = written;
            if (!written && file->writer.ErrorNumber() != 0)
                entry->reason = SystemReason(file->writer.ErrorNumber());
        }
    } else {
        ::close(file->fd);
    }
    file->readCursor = file->readLimit = file->writeCursor = file->writeLimit = nullptr;
    file->fd = -1;
    file->mode = 0;
    file->failed = false;
    file->atEnd = false;
    file->diskPosition = 0;
    file->openedSize = 0;
    return written;
}

int32_t CloseBinaryFile(EptBinaryFile* file) {
    if (!file || file->mode == 0) return 0;
    return EndFile(file, true) ? 1 : 0;
}

// A file the module never closed was not finished: what it wrote is discarded, and so is a file
// still open when its object is opened again.
void DiscardBinaryFile(EptBinaryFile* file) {
    if (file && file->mode != 0) EndFile(file, false);
}

void FreeBinaryFile(EptBinaryFile* file) {
    if (!file) return;
    DiscardBinaryFile(file);
    LiveFiles().erase(file);
    delete[] file->buffer;
    delete file;
}

// Error-report code 2 asks the host to tell of a failed open. The line goes to the host's own
// diagnostics (and standard error), not to the module's message log: the user learns which file,
// while the module's output stays as the module made it.
bool& ReadFailureLinesHeld() {
    static bool held = false;
    return held;
}

void ReportOpenFailure(int32_t errorReport, const std::string& name, int32_t mode, const char* reason,
                       std::uint64_t journalId = 0) {
    if (errorReport != EPT_FILE_REPORT_ERRORS) return;
    if (mode == EPT_FILE_READ && ReadFailureLinesHeld()) return;
    messages::Diagnose((name.empty() ? std::string("a file without a name") : ShownName(name)) +
                       ": cannot open for " + (mode == EPT_FILE_WRITE ? "writing" : "reading") + ": " +
                       reason);
    if (WrittenFile* entry = JournalEntry(journalId)) entry->failedOpenReported = true;
}

int32_t OpenBinaryFile(EptBinaryFile* file, const EptPath* path, int32_t mode, int32_t errorReport,
                       int32_t byteOrder, int32_t /*type*/, int32_t /*creator*/) {
    // Type and creator codes describe the file to hosts that keep such codes; this one keeps none.
    if (!file) return 0;
    DiscardBinaryFile(file);
    const std::string& name = PathName(path);
    if (mode != EPT_FILE_READ && mode != EPT_FILE_WRITE) {
        ReportOpenFailure(errorReport, name, mode, "unknown mode");
        return 0;
    }
    // Only one byte order exists here; a file written in any other could not be read back.
    if (byteOrder != EPT_BYTE_ORDER_LITTLE) {
        ReportOpenFailure(errorReport, name, mode, "unknown byte order");
        return 0;
    }
    const std::uint64_t journalId = mode == EPT_FILE_WRITE ? StartJournalEntry(name) : 0;
    int fd = -1;
    if (mode == EPT_FILE_WRITE) {
        if (!file->writer.Open(name)) {
            ReportOpenFailure(errorReport, name, mode, SystemReason(file->writer.ErrorNumber()).c_str(),
                              journalId);
            return 0;
        }
    } else {
        if (const int refusal = faults::ReadRefusal(name)) {
            ReportOpenFailure(errorReport, name, mode, std::strerror(refusal));
            return 0;
        }
        std::string reason;
        struct stat status;
        fd = OpenForReading(name, reason, &status);
        if (fd >= 0) {
            file->openedSize = static_cast<std::uint64_t>(status.st_size);
            file->openedStamp = StampOf(status);
        }
        if (fd < 0) {
            ReportOpenFailure(errorReport, name, mode, reason.c_str(), journalId);
            return 0;
        }
    }
    file->fd = fd;
    file->mode = mode;
    file->failed = false;
    file->atEnd = false;
    file->diskPosition = 0;
    file->journalId = journalId;
    if (WrittenFile* entry = JournalEntry(journalId)) entry->opened = true;
    if (mode == EPT_FILE_READ) {
        file->readCursor = file->readLimit = file->buffer;
    } else {
        file->writeCursor = file->buffer;
        file->writeLimit = file->buffer + BufferSize;
    }
    return 1;
}

// Refills the buffer, keeping the bytes not yet read, until a whole value is there or the file ends.
// Once the end or an error was met, every later read fails without asking the disk again: a short
// file that announces many values costs its own length in reads, not one read per missing value.
// The bytes kept go to buffer + start (below CopyAlignment), and the disk fills in after them.
[[gnu::noinline]] bool Refill(EptBinaryFile* file, std::size_t start = 0) {
    if (!file || file->mode != EPT_FILE_READ || file->failed || file->atEnd) return false;
    const std::size_t kept = static_cast<std::size_t>(file->readLimit - file->readCursor);
    std::memmove(file->buffer + start, file->readCursor, kept);
    file->readCursor = file->buffer + start;
    file->readLimit = file->readCursor + kept;
    while (file->readLimit - file->readCursor < 4) {
        ++DiskReadCount();
        std::size_t room = BufferSize - static_cast<std::size_t>(file->readLimit - file->buffer);
        if (file->diskPosition == 0) room = std::min(room, FirstRefillSize);
        const ssize_t got = ::read(file->fd, file->readLimit, room);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) file->failed = true;
        if (got == 0) file->atEnd = true;
        if (got <= 0) return false;
        file->readLimit += got;
        file->diskPosition += static_cast<std::uint64_t>(got);
    }
    return true;
}

// A value the buffer cannot give at once: refill, then take it, or answer 0 leaving out as it was.
template <class T>
[[gnu::noinline]] int32_t ReadSlowly(EptBinaryFile* file, T* out) {
    if (!file || !Refill(file)) return 0;
    const uint32_t bits = Load32(file->readCursor, FileOrder);
    file->readCursor += 4;
    if (out) *out = std::bit_cast<T>(bits);
    return 1;
}

template <class T>
[[gnu::noinline]] int32_t WriteSlowly(EptBinaryFile* file, T value) {
    if (!file || file->mode != EPT_FILE_WRITE || file->failed || !Flush(file)) return 0;
    Store32(file->writeCursor, std::bit_cast<uint32_t>(value), FileOrder);
    file->writeCursor += 4;
    return 1;
}

// The per-value paths, called a million times a file: a copy to or from the buffer and nothing
// else, so they compile to leaf code; anything unusual goes to the slow paths above.
template <class T>
inline int32_t ReadValue(EptBinaryFile* file, T* out) {
    if (file && out) [[likely]] {
        unsigned char* const cursor = file->readCursor;
        if (file->readLimit - cursor >= 4) [[likely]] {
            const uint32_t bits = Load32(cursor, FileOrder);
            file->readCursor = cursor + 4;
            *out = std::bit_cast<T>(bits);
            return 1;
        }
    }
    return ReadSlowly(file, out);
}

template <class T>
inline int32_t WriteValue(EptBinaryFile* file, T value) {
    if (file) [[likely]] {
        unsigned char* const cursor = file->writeCursor;
        if (file->writeLimit - cursor >= 4) [[likely]] {
            Store32(cursor, std::bit_cast<uint32_t>(value), FileOrder);
            file->writeCursor = cursor + 4;
            return 1;
        }
    }
    return WriteSlowly(file, value);
}

// Reads straight from the disk into out, for a run of at least a buffer of whole values that the
// file held by its length at the open; the buffer must be empty. Answers how many values it read, or
// 0 when that length gives no such run (the buffered path then takes over, and reads what a file
// grown since holds too). Only whole values are asked for, so a file that ends mid-value leaves its
// last bytes to the buffered path, and out keeps what it held there. Only a file cut shorter since
// the open can end this read mid-value: those bytes are kept in the buffer, as a refill keeps them,
// and the value they fell into is not counted.
std::size_t ReadStraight(EptBinaryFile* file, float* out, std::size_t count) {
    if (file->openedSize <= file->diskPosition) return 0;
    const std::size_t held = static_cast<std::size_t>(file->openedSize - file->diskPosition) / 4;
    const std::size_t wanted = std::min(held, count);
    if (wanted * 4 < BufferSize) return 0;

    unsigned char* const bytes = reinterpret_cast<unsigned char*>(out);
    const std::size_t size = wanted * 4;
    std::size_t got = 0;
    while (got < size) {
        ++DiskReadCount();
        const ssize_t part = ::read(file->fd, bytes + got, size - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) file->failed = true;
        if (part == 0) file->atEnd = true;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
        file->diskPosition += static_cast<std::uint64_t>(part);
    }
    const std::size_t cut = got % 4;
    if (cut != 0) {
        std::memcpy(file->buffer, bytes + got - cut, cut);
        file->readCursor = file->buffer;
        file->readLimit = file->buffer + cut;
    }
    return got / 4;
}

// Many values a call: whole values copied out of the buffer, refilled as often as it takes, through
// the per-value paths' refill, so the sticky end and the disk-read count behave as value by value; a
// long run on a little-endian machine is read from the disk straight into out. A value the file ends
// in the middle of is not read, and out past the last value read stays as it was.
std::size_t ReadFloat32Array(EptBinaryFile* file, float* out, std::size_t count) {
    if (!file || !out) return 0;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t held = static_cast<std::size_t>(file->readLimit - file->readCursor) / 4;
        if (held == 0) {
            if constexpr (std::endian::native == std::endian::little) {
                if (file->readCursor == file->readLimit && file->mode == EPT_FILE_READ && !file->failed &&
                    !file->atEnd && count - done >= BufferSize / 4) {
                    const std::size_t straight = ReadStraight(file, out + done, count - done);
                    done += straight;
                    if (straight > 0) continue;
                }
            }
            // The next byte lands where out + done does modulo CopyAlignment: the string copies of
            // some processors run at a fraction of their speed between unlike alignments.
            const std::uintptr_t landing = reinterpret_cast<std::uintptr_t>(out + done);
            const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(file->buffer);
            if (!Refill(file, (landing - base) % CopyAlignment)) break;
            continue;
        }
        const std::size_t taken = std::min(held, count - done);
        std::memcpy(out + done, file->readCursor, taken * 4);
        if constexpr (std::endian::native == std::endian::big)
            for (std::size_t i = done; i < done + taken; ++i)
                out[i] = LoadFloat(reinterpret_cast<const unsigned char*>(out + i), FileOrder);
        file->readCursor += taken * 4;
        done += taken;
    }
    return done;
}

// The values go into the buffer, which the per-value paths' flush writes out whenever it is full, so
// the disk-space fault, the sticky failure and the safe write's temporary all apply alike; a value
// counts as written once it is in the buffer, as a single write's does. On a little-endian machine a
// run of a buffer or more goes to the disk straight from values, after what the buffer held: the same
// bytes in the same order, without the copy and in one write instead of one a buffer. Those values
// count once the disk took them whole.
std::size_t WriteFloat32Array(EptBinaryFile* file, const float* values, std::size_t count) {
    if (!file || !values || file->mode != EPT_FILE_WRITE || file->failed) return 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (count >= BufferSize / 4) {
            if (!Flush(file)) return 0;
            return WriteOut(file, reinterpret_cast<const unsigned char*>(values), count * 4) / 4;
        }
    }
    std::size_t done = 0;
    while (done < count) {
        const std::size_t room = static_cast<std::size_t>(file->writeLimit - file->writeCursor) / 4;
        if (room == 0) {
            if (!Flush(file)) break;
            continue;
        }
        const std::size_t taken = std::min(room, count - done);
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t i = 0; i < taken; ++i) {
                Store32(file->writeCursor + 4 * i, std::bit_cast<uint32_t>(values[done + i]), FileOrder);
            }
        } else {
            std::memcpy(file->writeCursor, values + done, taken * 4);
        }
        file->writeCursor += taken * 4;
        done += taken;
    }
    return done;
}

// The bytes the buffer still holds, and what the file's length at the open gives past what has come
// from the disk: the reader that asks has just opened the file.
int64_t BinaryFileBytesLeft(EptBinaryFile* file) {
    if (!file || file->mode != EPT_FILE_READ) return -1;
    const std::uint64_t onDisk =
        file->openedSize > file->diskPosition ? file->openedSize - file->diskPosition : 0;
    return static_cast<int64_t>(onDisk + static_cast<std::uint64_t>(file->readLimit - file->readCursor));
}

int32_t GetBinaryFileStamp(EptBinaryFile* file, EptFileStamp* out) {
    if (!file || file->mode != EPT_FILE_READ) return 0;
    if (out) *out = file->openedStamp;
    return 1;
}

int32_t ReadInt32(EptBinaryFile* file, int32_t* out) { return ReadValue(file, out); }

int32_t ReadFloat32(EptBinaryFile* file, float* out) { return ReadValue(file, out); }

int32_t WriteInt32(EptBinaryFile* file, int32_t value) { return WriteValue(file, value); }

int32_t WriteFloat32(EptBinaryFile* file, float value) { return WriteValue(file, value); }

}  // namespace

std::size_t LiveBinaryFiles() { return LiveFiles().size(); }

std::uint64_t DiskReads() { return DiskReadCount(); }

const std::vector<WrittenFile>& WriteJournal() {
    // What the journal calls complete is on the disk: the new files go there together, now.
    for (const UnsyncedFile& unsynced : SyncNewFiles())
        for (WrittenFile& entry : WriteLog().entries)
            if (entry.path == unsynced.path) {
                entry.complete = false;
                entry.reason = unsynced.reason;
            }
    return WriteLog().entries;
}

std::size_t WriteJournalSize() { return WriteLog().entries.size(); }

void ClearWriteJournal() {
    WriteLog().entries.clear();
    WriteLog().ids.clear();
}

void InstallBinaryFiles(EptHostInterface& table) {
    table.CreateBinaryFile = GuardedEntry<CreateBinaryFile>;
    table.OpenBinaryFile = GuardedEntry<OpenBinaryFile>;
    table.ReadInt32 = ReadInt32;
    table.ReadFloat32 = ReadFloat32;
    table.WriteInt32 = WriteInt32;
    table.WriteFloat32 = WriteFloat32;
    table.ReadFloat32Array = ReadFloat32Array;
    table.WriteFloat32Array = WriteFloat32Array;
    table.BinaryFileBytesLeft = BinaryFileBytesLeft;
    table.GetBinaryFileStamp = GetBinaryFileStamp;
    table.CloseBinaryFile = GuardedEntry<CloseBinaryFile>;
    table.FreeBinaryFile = GuardedEntry<FreeBinaryFile>;
}

void HoldReadFailureLines(bool held) { ReadFailureLinesHeld() = held; }

void ResetBinaryFiles() {
    ReadFailureLinesHeld() = false;
    LiveFiles().clear();
    DiskReadCount() = 0;
    ClearWriteJournal();
    faults::Clear();
}

}  // namespace app
