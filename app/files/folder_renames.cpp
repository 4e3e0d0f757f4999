/*
 * Carries out a batch of renames in one folder under an exclusive lock, with a journal from which
 * a later call can reverse them. RenameAllOrNothing locks the folder, reverses what an old journal
 * records, writes its own, then renames in order, noting each step on the interrupts' list. When a
 * rename fails it reverses the ones it did; either way the folder is synced before the journal
 * goes. TakeBackUnfinishedRenames runs the reversal alone under the same lock, so it does not
 * touch the journal of a writer still at work.
 */
#include "app/files/folder_renames.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/files/faults.h"
#include "app/files/file_contents.h"
#include "app/files/interrupts.h"
#include "app/files/open_file.h"
#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"

namespace app {
namespace {

constexpr std::string_view JournalName = ".ept-renames";
constexpr std::string_view JournalHeader = "ept renames 1\n";

std::string InFolder(const std::string& folder, std::string_view name) {
    return (folder.empty() || folder.back() == '/' ? folder : folder + "/") + std::string(name);
}

bool Exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// The folder held against other processes' renames and take-backs for as long as it lives.
class FolderHold {
public:
    // Does not wait for the lock: a folder held elsewhere gives EWOULDBLOCK at once. Closing the
    // descriptor releases it.
    explicit FolderHold(const std::string& folder) {
        fd_ = OpenFile(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // Saved before the close, which may set errno itself.
            error_ = errno;
            ::close(fd_);
            fd_ = -1;
        } else if (fd_ < 0) {
            error_ = errno;
        }
    }
    ~FolderHold() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    bool Held() const { return fd_ >= 0; }
    int Error() const { return error_; }
    void Sync() const {
        if (fd_ >= 0) ::fsync(fd_);
    }

private:
    int fd_ = -1;
    int error_ = 0;
};

// An existing `to` makes the call fail instead of being overwritten, going forward as well as
// taking back; errno then tells why.
bool RenameInFolder(const std::string& folder, const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, InFolder(folder, from).c_str(), AT_FDCWD, InFolder(folder, to).c_str(),
                       RENAME_NOREPLACE) == 0;
}

// Goes through the journal last rename first, since a later one may have used a name an earlier
// one freed. With b to c, then a to b, journaled and only the first done, the second is skipped
// because b is not there, then c becomes b again.
std::size_t TakeBack(const std::string& folder, const FolderHold& hold) {
    const std::string journal = InFolder(folder, JournalName);
    std::string bytes;
    if (!ReadWholeFile(journal, bytes)) return 0;
    std::vector<FolderRename> renames;
    if (bytes.starts_with(JournalHeader)) {
        std::size_t at = JournalHeader.size();
        for (;;) {
            // Each rename is two names, each ended by a NUL; a pair cut short ends the loop and is
            // dropped. After the 14-byte header, "a\0b\0" gives fromEnd 15, toEnd 17 and the next
            // start 18.
            const std::size_t fromEnd = bytes.find('\0', at);
            const std::size_t toEnd = fromEnd == std::string::npos ? fromEnd : bytes.find('\0', fromEnd + 1);
            if (toEnd == std::string::npos) break;
            renames.push_back(
                {bytes.substr(at, fromEnd - at), bytes.substr(fromEnd + 1, toEnd - fromEnd - 1)});
            at = toEnd + 1;
        }
    }
    std::size_t takenBack = 0;
    for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
        // Only a rename that happened: the new name there and the old one free.
        if (it->from.find('/') != std::string::npos || it->to.find('/') != std::string::npos) continue;
        if (Exists(InFolder(folder, it->to)) && !Exists(InFolder(folder, it->from)) &&
            RenameInFolder(folder, it->to, it->from))
            ++takenBack;
    }
    // The restored names reach the disk before the journal that could restore them is removed.
    hold.Sync();
    ::unlink(journal.c_str());
    return takenBack;
}

}  // namespace

bool IsRenameJournalName(std::string_view name) { return name == JournalName; }

std::size_t TakeBackUnfinishedRenames(const std::string& folder) {
    // Spares a folder without a journal the open and the lock.
    if (!Exists(InFolder(folder, JournalName))) return 0;
    const FolderHold hold(folder);
    return hold.Held() ? TakeBack(folder, hold) : 0;
}

bool RenameAllOrNothing(const std::string& folder, const std::vector<FolderRename>& renames,
                        std::string& error) {
    const FolderHold hold(folder);
    if (!hold.Held()) {
        error = ShownName(folder) + ": " +
                (hold.Error() == EWOULDBLOCK ? std::string("another process is renaming files in it")
                                             : SystemReason(hold.Error()));
        return false;
    }
    // Must come before the new journal is written, which would replace the old one and lose its
    // renames.
    TakeBack(folder, hold);
    if (renames.empty()) return true;
    if (const int refusal = faults::FolderRefusal(folder)) {
        error = ShownName(folder) + ": cannot rename files in it: " + SystemReason(refusal);
        return false;
    }
    const std::string journal = InFolder(folder, JournalName);
    std::string bytes(JournalHeader);
    for (const FolderRename& rename : renames) {
        bytes += rename.from;
        bytes += '\0';
        bytes += rename.to;
        bytes += '\0';
    }
    // On the interrupts' list before it is there: an interrupt while it is written leaves none.
    const UndoId journalUndo = RemoveOnInterrupt(journal);
    if (!ReplaceFile(journal, bytes, error)) {
        ForgetOnInterrupt(journalUndo);
        return false;
    }
    std::vector<UndoId> done;
    done.reserve(renames.size());
    for (const FolderRename& rename : renames) {
        // Covers the rename and its entry on the list, and on failure the whole way back, so no
        // interrupt sees one without the other.
        InterruptSafe safe;
        if (RenameInFolder(folder, rename.from, rename.to)) {
            done.push_back(RenameBackOnInterrupt(InFolder(folder, rename.from), InFolder(folder, rename.to)));
            continue;
        }
        const int failure = errno;
        error = ShownName(InFolder(folder, rename.from)) + ": cannot be renamed " + ShownName(rename.to) +
                ": " + SystemReason(failure);
        // Every success added one entry, so done[i] belongs to renames[i].
        for (std::size_t i = done.size(); i-- > 0;) {
            RenameInFolder(folder, renames[i].to, renames[i].from);
            ForgetOnInterrupt(done[i]);
        }
        hold.Sync();
        ::unlink(journal.c_str());
        ForgetOnInterrupt(journalUndo);
        return false;
    }
    hold.Sync();
    // Held until the return: an interrupt among these steps would otherwise take back only the
    // renames still listed.
    InterruptSafe safe;
    for (std::size_t i = done.size(); i-- > 0;) ForgetOnInterrupt(done[i]);
    ::unlink(journal.c_str());
    ForgetOnInterrupt(journalUndo);
    return true;
}

}  // namespace app
