// Opening a file descriptor, retried when a signal interrupts the call.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace app {

// The system reads a path up to its first NUL: a path holding one would reach another file, so
// the host treats it as naming none.
bool PathHoldsNul(std::string_view path);

// ::open(path, flags | O_CLOEXEC, mode), again after EINTR. The descriptor, or -1 with errno set:
// ENOENT for a path holding a NUL.
int OpenFile(const std::string& path, int flags, mode_t mode = 0666);

// The words for an errno in a line about a file: the system's own, but "a loop of symbolic links",
// "name too long" and NotRegularFile (ENXIO, from a pipe or socket) where its words are obscure.
std::string SystemReason(int error);

// The reason OpenForReading gives for a FIFO, a device, a socket: such a file may never end.
inline constexpr const char* NotRegularFile = "not a regular file";

// Opens a regular file for reading, without ever blocking: the open does not wait (a FIFO with no
// writer would wait forever), then fstat makes sure it is a regular file, whose reads O_NONBLOCK
// does not change. The descriptor, or -1 with the reason in reason: NotRegularFile,
// strerror(EISDIR) for a folder, the system's reason for the open. status, when given, gets what
// the fstat found.
int OpenForReading(const std::string& path, std::string& reason, struct stat* status = nullptr);

}  // namespace app
