/*
 * Gathers bytes in a buffer, lets Flush pass them to the temporary file, and has Commit put that
 * file in the target's place. Two members tell what there is to clean up: fd_ is not negative
 * while the file is open, and temporary_ is not empty while its name may exist on disk. Abandon
 * goes by these two, so it can be called at any time and more than once.
 */
#include "hostapp/replacing_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostapp/faults.h"

namespace hostapp {
namespace {

constexpr std::size_t BufferSize = 256 * 1024;

// Hidden and beside the target, so the rename stays within one file system and a listing of the
// folder (the track filler's among them) never takes the half-written file for a cache file.
std::string TemporaryPattern(const std::string& target) {
    // "out/a.pc2" gives "out/.a.pc2.XXXXXX", and a target without a folder stays in the current
    // one.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + last + ".XXXXXX";
}

mode_t NewFileMode() {
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives the
    // mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacingWriter::~ReplacingWriter() { Abandon(); }

bool ReplacingWriter::Open(const std::string& target) {
    Abandon();
    target_ = target;
    error_.clear();
    failed_ = false;
    temporary_ = TemporaryPattern(target);
    int refusal = faults::WriteRefusal(target);
    if (refusal == 0) refusal = faults::WriteRefusal(temporary_);
    if (refusal != 0) {
        // No file was made, so the name is dropped and Abandon has nothing to remove.
        temporary_.clear();
        return Fail("cannot create a file beside it", refusal);
    }
    // Fills in the six X characters within temporary_ itself, which from here on is the file's
    // real name.
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        return Fail("cannot create a file beside it", errno);
    }
    // mkstemp makes the file private; the result should look like any other file the user writes.
    ::fchmod(fd_, NewFileMode());
    buffer_.reserve(BufferSize);
    return true;
}

bool ReplacingWriter::Fail(const std::string& what, int error) {
    if (!failed_) error_ = what + ": " + std::strerror(error);
    failed_ = true;
    return false;
}

bool ReplacingWriter::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        // A smaller answer than asked for makes a short write, and the loop goes on with the rest;
        // 0 is reported as a full disk.
        const std::size_t room = faults::TakeDiskSpace(left);
        ssize_t written = -1;
        if (room == 0) {
            errno = ENOSPC;
        } else {
            written = ::write(fd_, data, room);
        }
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a full disk too, otherwise the loop would never end.
        if (written <= 0) return Fail("cannot write", written < 0 ? errno : ENOSPC);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return true;
}

bool ReplacingWriter::Write(const void* data, std::size_t size) {
    if (failed_ || fd_ < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // At least 1, as a full buffer is flushed at once. With 10 bytes of room and 25 given, 10
        // are taken, the buffer is flushed and 15 follow.
        const std::size_t room = BufferSize - buffer_.size();
        const std::size_t taken = size < room ? size : room;
        buffer_.append(bytes, taken);
        bytes += taken;
        size -= taken;
        if (buffer_.size() == BufferSize && !Flush()) return false;
    }
    return true;
}

bool ReplacingWriter::Commit() {
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    bool written = Flush();
    // Synced before the rename, so that after a crash the target's name does not stand for data
    // that never reached the disk.
    if (written && ::fsync(fd_) != 0) written = Fail("cannot write", errno);
    const int fd = fd_;
    // Cleared before the close, so the number is not closed a second time, even when close reports
    // an error.
    fd_ = -1;
    // Some file systems report a failed write only at the close.
    if (::close(fd) != 0 && written) written = Fail("cannot write", errno);
    if (written && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        written = Fail("cannot replace it", errno);
    if (!written) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
}

}  // namespace hostapp
