#include "app/files/replacing_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/files/faults.h"

namespace app {
namespace {

constexpr std::size_t BufferSize = 256 * 1024;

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
    if (plan_.partialPath.empty()) {
        do {
            fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
    } else {
        fd_ = CreatePartial(plan_);
    }
    if (fd_ < 0) {
        const int error = errno;
        plan_ = WriteTarget{};
        return Fail("cannot open for writing", error);
    }
    buffer_.reserve(BufferSize);
    return true;
}

bool ReplacingWriter::Fail(const std::string& what, int error) {
    if (!failed_) {
        error_ = what + ": " + std::strerror(error);
        errorNumber_ = error;
    }
    failed_ = true;
    return false;
}

bool ReplacingWriter::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const std::size_t room = faults::TakeDiskSpace(left);
        ssize_t written = -1;
        if (room == 0) {
            errno = ENOSPC;
        } else {
            written = ::write(fd_, data, room);
        }
        if (written < 0 && errno == EINTR) continue;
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
    const bool replacing = !plan_.partialPath.empty();
    bool written = Flush();
    // On disk before it takes the target's name, so that a crash leaves the old file or the new one.
    if (written && replacing && ::fsync(fd_) != 0) written = Fail("cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && written) written = Fail("cannot write", errno);
    if (written && replacing && ::rename(plan_.partialPath.c_str(), plan_.path.c_str()) != 0) {
        written = Fail("cannot replace it", errno);
    }
    if (!written && replacing) ::unlink(plan_.partialPath.c_str());
    plan_ = WriteTarget{};
    buffer_.clear();
    return written;
}

void ReplacingWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!plan_.partialPath.empty()) ::unlink(plan_.partialPath.c_str());
    plan_ = WriteTarget{};
    buffer_.clear();
}

bool ReplaceFile(const std::string& file, std::string_view bytes, std::string& error) {
    ReplacingWriter writer;
    if (writer.Open(file) && writer.Write(bytes.data(), bytes.size()) && writer.Commit()) return true;
    error = file + ": " + writer.Error();
    return false;
}

}  // namespace app
