#include "app/files/file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    // Refuses a pipe or device without waiting for a writer.
    const int descriptor = OpenForReading(file, reason);
    if (descriptor < 0) return false;
    struct stat status {};
    std::string bytes;
    std::size_t size = 0;
    bool whole = ::fstat(descriptor, &status) == 0;
    // Read straight into the text at the size the file has now, then on while it grows.
    if (whole) bytes.resize(static_cast<std::size_t>(status.st_size));
    while (whole) {
        char more[1 << 16];
        const bool full = size == bytes.size();
        const ssize_t got = full ? ::read(descriptor, more, sizeof more)
                                 : ::read(descriptor, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        if (full) bytes.append(more, static_cast<std::size_t>(got));
        size += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    if (!whole) return false;
    bytes.resize(size);
    contents = std::move(bytes);
    return true;
}

std::string UnreadableReason(const std::string& file) {
    if (int refusal = faults::ReadRefusal(file)) return std::strerror(refusal);
    std::error_code failure;
    std::filesystem::file_status status = std::filesystem::status(file, failure);
    if (failure && failure.value() != ENOENT && failure.value() != ENOTDIR)
        return SystemReason(failure.value());
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    std::string reason;
    const int descriptor = OpenForReading(file, reason);
    if (descriptor < 0) return reason;
    ::close(descriptor);
    return "cannot be read";
}

}  // namespace app
