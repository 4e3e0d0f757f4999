#include "app/files/replacing_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/files/faults.h"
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

int SyncFolder(const std::string& file) { return SyncPath(FolderOf(file), O_RDONLY | O_DIRECTORY); }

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
        const std::size_t room = faults::TakeDiskSpace(size - done);
        ssize_t written = -1;
        if (room == 0) {
            errno = ENOSPC;
        } else {
            written = ::write(fd_, bytes + done, room);
        }
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            Fail("cannot write", written < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

bool ReplacingWriter::Flush() {
    const bool whole = WriteOut(buffer_.data(), buffer_.size()) == buffer_.size();
    buffer_.clear();
    return whole;
}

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
    for (const std::string& file : files) {
        const int error = SyncPath(file, O_RDONLY);
        // A file a later step of the job removed or renamed has nothing left to sync.
        if (error != 0 && error != ENOENT)
            unsynced.push_back({file, std::string("cannot sync: ") + std::strerror(error)});
        folders.push_back(FolderOf(file));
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
