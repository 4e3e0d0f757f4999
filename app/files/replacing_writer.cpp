#include "app/files/replacing_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "app/files/faults.h"
#include "app/files/interrupts.h"
#include "app/files/open_file.h"
#include "app/files/shown_name.h"

namespace app {
namespace {

constexpr std::size_t BufferSize = 256 * 1024;

// New files committed and not yet synced, in the order of their commits.
std::vector<std::string>& NewFiles() {
    static std::vector<std::string> files;
    return files;
}

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// 0, or the errno of the failed open or sync.
int SyncPath(const std::string& path, int flags) {
    const int fd = OpenFile(path, flags);
    if (fd < 0) return errno;
    // The errno is taken before close, which may overwrite it.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// A file written where it stands. The open does not wait, should a pipe have taken the name since
// it was planned; the writes do.
int OpenInPlace(const std::string& target) {
    const int fd = OpenFile(target, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK);
    if (fd < 0) return fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A rename changes the folder, not the file, so the new name lasts through a crash only once the
// folder itself is synced.
int SyncFolder(const std::string& file) { return SyncPath(FolderOf(file), O_RDONLY | O_DIRECTORY); }

// The disk shares its flushes among the syncs under way at once, so that many files synced side by
// side take a fraction of the time they take one after the other: a thread for every few files.
constexpr std::size_t MostSyncThreads = 16;
constexpr std::size_t FilesPerSyncThread = 4;

// SyncPath of every file, on threads of their own when there are many: 0 or the errno, per file.
std::vector<int> SyncFiles(const std::vector<std::string>& files) {
    std::vector<int> errors(files.size(), 0);
    std::atomic<std::size_t> next = 0;
    const auto sync = [&] {
        for (std::size_t i; (i = next++) < files.size();) errors[i] = SyncPath(files[i], O_RDONLY);
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 1; t < std::min(MostSyncThreads, files.size() / FilesPerSyncThread); ++t)
            threads.emplace_back([&] {
                BeginHostThread();
                sync();
            });
    } catch (const std::system_error&) {
        // As many as started; this thread syncs the rest.
    }
    sync();
    for (std::thread& thread : threads) thread.join();
    return errors;
}

}  // namespace

ReplacingWriter::~ReplacingWriter() { Abandon(); }

bool ReplacingWriter::Open(const std::string& target) {
    Abandon();
    error_.clear();
    errorNumber_ = 0;
    failed_ = false;
    plan_ = WriteTarget{};
    int refusal = faults::WriteRefusal(target);
    if (refusal == 0) refusal = PlanWrite(target, plan_);
    if (refusal != 0) return Fail("cannot open for writing", refusal);
    fd_ = plan_.partialPath.empty() ? OpenInPlace(target) : CreatePartial(plan_);
    if (fd_ < 0) {
        const int error = errno;
        plan_ = WriteTarget{};
        return Fail("cannot open for writing", error);
    }
    return true;
}

// Answers false in every case, so that a caller can return it or assign it to its own result.
bool ReplacingWriter::Fail(const std::string& what, int error) {
    if (!failed_) {
        error_ = what + ": " + SystemReason(error);
        errorNumber_ = error;
    }
    failed_ = true;
    return false;
}

std::size_t ReplacingWriter::WriteOut(const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // The room may be less than asked for, and the loop then comes back for the rest. No room
        // at all is handled as a full disk.
        const std::size_t room = faults::TakeDiskSpace(size - done);
        ssize_t written = -1;
        if (room == 0) {
            errno = ENOSPC;
        } else {
            written = ::write(fd_, bytes + done, room);
        }
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk; trying again
        // could loop forever.
        if (written <= 0) {
            Fail("cannot write", written < 0 ? errno : ENOSPC);
            break;
        }
        // A short write is carried on from where it stopped: of 100 bytes with 60 written, the
        // next round offers the 40 from offset 60.
        done += static_cast<std::size_t>(written);
    }
    return done;
}

// An empty buffer counts as written whole. After a failure the rest is dropped too, since the
// writer takes no more bytes.
bool ReplacingWriter::Flush() {
    const bool whole = WriteOut(buffer_.data(), buffer_.size()) == buffer_.size();
    buffer_.clear();
    return whole;
}

// The buffer goes out first to keep the bytes in order. The count covers only data, so it is 0
// when that flush fails.
std::size_t ReplacingWriter::WriteThrough(const void* data, std::size_t size) {
    if (failed_ || fd_ < 0 || !Flush()) return 0;
    return WriteOut(static_cast<const char*>(data), size);
}

bool ReplacingWriter::Write(const void* data, std::size_t size) {
    if (failed_ || fd_ < 0) return false;
    if (buffer_.capacity() < BufferSize) buffer_.reserve(BufferSize);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Whole buffers go to the file straight from the caller's memory: a copy through the buffer
        // costs a large write (a frame of a million points) a good part of its time.
        if (buffer_.empty() && size >= BufferSize) {
            const std::size_t direct = size / BufferSize * BufferSize;
            if (WriteOut(bytes, direct) != direct) return false;
            bytes += direct;
            size -= direct;
            continue;
        }
        const std::size_t room = BufferSize - buffer_.size();
        const std::size_t taken = size < room ? size : room;
        buffer_.append(bytes, taken);
        bytes += taken;
        size -= taken;
        if (buffer_.size() == BufferSize && !Flush()) return false;
    }
    return true;
}

bool ReplacingWriter::Seal() { return SealFile(false); }

bool ReplacingWriter::Commit() { return Finish(false); }

bool ReplacingWriter::CommitNow() { return Finish(true); }

bool ReplacingWriter::SealFile(bool syncNow) {
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    const bool renaming = !plan_.partialPath.empty();
    const bool syncing = renaming && (syncNow || plan_.keptMode.has_value());
    bool written = Flush();
    // On disk before it takes the old file's name, so that a crash leaves the old file or the new one;
    // a file rewritten in place is synced as well, as a replaced one is.
    if (written && (syncing || plan_.existingInPlace) && ::fsync(fd_) != 0)
        written = Fail("cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && written) written = Fail("cannot write", errno);
    buffer_.clear();
    if (!written) {
        Abandon();
        return false;
    }
    sealed_ = true;
    syncedAtSeal_ = syncing;
    return true;
}

bool ReplacingWriter::Finish(bool syncNow) {
    if (!sealed_ && !SealFile(syncNow)) return false;
    sealed_ = false;
    const bool renaming = !plan_.partialPath.empty();
    bool written = true;
    if (renaming) {
        int refusal = faults::RenameRefusal(plan_.path);
        if (refusal == 0 && ::rename(plan_.partialPath.c_str(), plan_.path.c_str()) != 0) refusal = errno;
        if (refusal != 0) written = Fail("cannot rename its temporary over it", refusal);
    }
    if (!written) ::unlink(plan_.partialPath.c_str());
    if (renaming) EndPartial(plan_);
    if (written && syncedAtSeal_) {
        if (const int error = SyncFolder(plan_.path)) written = Fail("cannot sync its folder", error);
    } else if (written && renaming) {
        NewFiles().push_back(plan_.path);
    }
    plan_ = WriteTarget{};
    return written;
}

void ReplacingWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    sealed_ = false;
    if (!plan_.partialPath.empty()) {
        ::unlink(plan_.partialPath.c_str());
        EndPartial(plan_);
    }
    plan_ = WriteTarget{};
    buffer_.clear();
}

// On failure the writer's destructor removes a temporary that is still there; error is set only
// then.
bool ReplaceFile(const std::string& file, std::string_view bytes, std::string& error) {
    ReplacingWriter writer;
    if (writer.Open(file) && writer.Write(bytes.data(), bytes.size()) && writer.CommitNow()) return true;
    error = ShownName(file) + ": " + writer.Error();
    return false;
}

std::vector<UnsyncedFile> SyncNewFiles() {
    std::vector<std::string> files;
    files.swap(NewFiles());
    std::vector<UnsyncedFile> unsynced;
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    std::vector<std::string> folders;
    const std::vector<int> errors = SyncFiles(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file a later step of the job removed or renamed has nothing left to sync.
        if (errors[i] != 0 && errors[i] != ENOENT)
            unsynced.push_back({files[i], std::string("cannot sync: ") + std::strerror(errors[i])});
        folders.push_back(FolderOf(files[i]));
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        const int error = SyncPath(folder, O_RDONLY | O_DIRECTORY);
        if (error == 0) continue;
        for (const std::string& file : files)
            if (FolderOf(file) == folder)
                unsynced.push_back({file, std::string("cannot sync its folder: ") + std::strerror(error)});
    }
    return unsynced;
}

}  // namespace app
