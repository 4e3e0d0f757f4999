// Every file either side writes, whole or not at all (see partial_files.h): a failed or abandoned
// write leaves a previous file of that name as it was.
//
// Syncing: a file that replaces an existing one is synced before the rename and its folder after,
// so that a crash leaves the old file or the new one. A new file is renamed unsynced and remembered;
// SyncNewFiles syncs all of them together, and their folders, and a job calls it before it reports
// success. One sync per file would cost a conversion of many new point files more than the
// conversion itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/partial_files.h"

namespace app {

class ReplacingWriter {
public:
    ReplacingWriter() = default;
    ~ReplacingWriter();  // an uncommitted temporary file is removed
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    // Creates the temporary file beside target (a device or pipe is written in place). False, with
    // Error() set, when it cannot be made.
    bool Open(const std::string& target);
    // Buffered. False once any write has failed; later writes are refused, so the first reason stays.
    bool Write(const void* data, std::size_t size);
    // Unbuffered, after what Write buffered: how many of size bytes the disk took; short of all, the
    // writer has failed.
    std::size_t WriteThrough(const void* data, std::size_t size);
    // Flushes, syncs as above and closes the temporary without renaming it, so that a set of files
    // can be written whole before any of them replaces its target (ReplacingSet). Commit then only
    // renames. False, with Error() set and the temporary removed, when anything failed.
    bool Seal();
    // Flushes, syncs as above, closes and renames over the target. False, target untouched, when
    // anything failed.
    bool Commit();
    // As Commit, a new file synced at once as well: for a job that writes this one file.
    bool CommitNow();
    // Drops the temporary file without touching the target.
    void Abandon();

    // Open on a device or a pipe, which has no earlier file to keep, or on a file written in place.
    bool WritesInPlace() const { return (fd_ >= 0 || sealed_) && plan_.partialPath.empty(); }
    // The file the commit replaces, its links followed; empty before Open and after the commit.
    const std::string& Target() const { return plan_.path; }
    bool Failed() const { return failed_; }
    bool Sealed() const { return sealed_; }
    const std::string& Error() const { return error_; }
    // The errno behind Error(), for callers that word the failure their own way; 0 before one.
    int ErrorNumber() const { return errorNumber_; }

private:
    bool Fail(const std::string& what, int error);
    bool Flush();
    bool Finish(bool syncNow);
    bool SealFile(bool syncNow);
    std::size_t WriteOut(const char* bytes, std::size_t size);

    WriteTarget plan_;
    std::string buffer_;
    std::string error_;
    int fd_ = -1;
    int errorNumber_ = 0;
    bool failed_ = false;
    bool sealed_ = false;
    bool syncedAtSeal_ = false;
};

// The whole of file replaced by bytes, as CommitNow leaves it. False, with
// "<file>: <reason>" in error, when it fails.
bool ReplaceFile(const std::string& file, std::string_view bytes, std::string& error);

// A new file that could not be synced: its path and why.
struct UnsyncedFile {
    std::string path;
    std::string reason;
};
// Syncs every new file committed since the last call, then each of their folders once, and forgets
// them. Answers the files that did not reach the disk; empty when all did.
std::vector<UnsyncedFile> SyncNewFiles();

}  // namespace app
