/*
 * Reads regular files whole and, as a separate step, explains why a read fails. Both functions ask
 * for a simulated fault first and then open through OpenForReading, so they agree on what counts
 * as readable.
 */
#include "app/files/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/files/faults.h"
#include "app/files/open_file.h"

namespace app {
bool ReadWholeFile(const std::string& file, std::string& contents) {
    if (faults::ReadRefusal(file)) return false;
    std::string reason;
    const int fd = OpenForReading(file, reason);
    if (fd < 0) return false;
    std::string read;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any byte came; that is no failure, so it is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        read.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Handed over only after the end of the file was reached, so a failure halfway leaves the
    // caller's string as it was.
    contents = std::move(read);
    return true;
}

std::string UnreadableReason(const std::string& file) {
    if (int refusal = faults::ReadRefusal(file)) return std::strerror(refusal);
    std::error_code failure;
    std::filesystem::file_status status = std::filesystem::status(file, failure);
    // A missing file or parent folder is left to the plain "no such file" below.
    if (failure && failure.value() != ENOENT && failure.value() != ENOTDIR)
        return SystemReason(failure.value());
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    std::string reason;
    const int descriptor = OpenForReading(file, reason);
    if (descriptor < 0) return reason;
    ::close(descriptor);
    // The file opens now, so the failure lay in reading it or has since passed.
    return "cannot be read";
}

}  // namespace app
