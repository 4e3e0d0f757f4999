#include "app/files/open_file.h"

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

bool PathHoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

int OpenFile(const std::string& path, int flags, mode_t mode) {
    if (PathHoldsNul(path)) {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string SystemReason(int error) {
    switch (error) {
        case ELOOP: return "a loop of symbolic links";
        case ENAMETOOLONG: return "name too long";
        // What an open that must not wait meets at a pipe without a reader, or a socket.
        case ENXIO: return NotRegularFile;
        default: return std::strerror(error);
    }
}

int OpenForReading(const std::string& path, std::string& reason, struct stat* status) {
    const int fd = OpenFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        reason = SystemReason(error);
        errno = error;
        return -1;
    }
    struct stat found {};
    if (::fstat(fd, &found) != 0 || !S_ISREG(found.st_mode)) {
        const bool folder = S_ISDIR(found.st_mode);
        ::close(fd);
        reason = folder ? std::strerror(EISDIR) : NotRegularFile;
        errno = folder ? EISDIR : EINVAL;
        return -1;
    }
    // O_NONBLOCK stays: reads of a regular file wait for the disk whatever the flag says, and two
    // fcntl calls a file are a good part of what opening a small one costs.
    if (status) *status = found;
    return fd;
}

}  // namespace app
