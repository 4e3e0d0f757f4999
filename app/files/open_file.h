// Opening a file descriptor, retried when a signal interrupts the call.
#pragma once

#include <sys/types.h>

#include <string>

namespace app {

// ::open(path, flags | O_CLOEXEC, mode), again after EINTR. The descriptor, or -1 with errno set.
int OpenFile(const std::string& path, int flags, mode_t mode = 0666);

}  // namespace app
