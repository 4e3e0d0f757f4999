// Faults the host can be told to meet. CI runs as root, whom file permissions do not stop, so an
// unwritable target, an unreadable folder or a full disk is played here, inside the host's own
// file services, exactly where the real fault would surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace app::faults {

// Opens for writing of `path`, or of anything below it, fail as in a read-only folder (EACCES).
void MakeUnwritable(const std::string& path);
// The folder takes no new entry (no file made or renamed into it); the files in it stay writable.
void MakeFolderUnwritable(const std::string& folder);
// Opens for reading of `path` or below, and listings of such folders, fail as unreadable (EACCES).
void MakeUnreadable(const std::string& path);
// The disk fills up: once `bytes` more bytes have gone to disk, in all files together.
// Every further write fails with ENOSPC; the write that crosses the limit lands only in part.
void FillDiskAfter(std::uint64_t bytes);
// The last step of a whole-or-nothing write onto `path`, or anything below it, fails (EIO): the rename
// of its finished temporary over the target, or the removal of a file a set of files drops, as on
// a disk that gives out just then.
void FailRenamesOnto(const std::string& path);
// Forgets every fault; ResetHost does it too.
void Clear();

// For the host's services: 0 when the operation may go ahead, else the errno it fails with.
int WriteRefusal(const std::string& path);
int ReadRefusal(const std::string& path);
// 0 when a finished temporary may be renamed over path, else the errno the rename fails with.
int RenameRefusal(const std::string& path);
// 0 when an entry may be made in folder, else the errno that fails it (a MakeFolderUnwritable folder).
int FolderRefusal(const std::string& folder);
// How many of `wanted` bytes the disk still takes; counts them as written.
std::size_t TakeDiskSpace(std::size_t wanted);

}  // namespace app::faults
