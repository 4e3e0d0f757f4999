#include "app/files/open_file.h"

#include <fcntl.h>

#include <cerrno>

namespace app {

int OpenFile(const std::string& path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace app
