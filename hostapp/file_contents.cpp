#include "hostapp/file_contents.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostapp/faults.h"

namespace hostapp {
namespace {

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = faults::TakeDiskSpace(bytes.size());
        ssize_t written = -1;
        if (room == 0)
            errno = ENOSPC;
        else
            written = ::write(descriptor, bytes.data(), room);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Closes the descriptor in every case; the first failure's reason wins.
bool Finish(int descriptor, bool written, std::string& reason) {
    if (!written) reason = std::strerror(errno);
    if (::close(descriptor) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    return written;
}

}  // namespace

bool ReadWholeFile(const std::string& file, std::string& contents) {
    std::error_code failure;
    if (faults::ReadRefusal(file) || !std::filesystem::is_regular_file(file, failure)) return false;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return false;
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    if (stream.bad()) return false;
    contents = std::move(buffer).str();
    return true;
}

std::string UnreadableReason(const std::string& file) {
    if (int refusal = faults::ReadRefusal(file)) return std::strerror(refusal);
    std::error_code failure;
    std::filesystem::file_status status = std::filesystem::status(file, failure);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    int descriptor = ::open(file.c_str(), O_RDONLY);
    if (descriptor < 0) return std::strerror(errno);
    ::close(descriptor);
    return "cannot be read";
}

bool WriteWholeFile(const std::string& file, std::string_view bytes, std::string& reason) {
    if (int refusal = faults::WriteRefusal(file)) {
        reason = std::strerror(refusal);
        return false;
    }
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    return Finish(descriptor, WriteAll(descriptor, bytes), reason);
}

namespace {

// Beside the target, so the rename stays on one file system, and named as the host's binary files
// name theirs (".<name>.ept-partial-XXXXXX"), which the host's listings leave out.
std::string TemporaryBeside(const std::string& file) {
    constexpr std::string_view Mark = ".ept-partial-XXXXXX";
    const std::size_t slash = file.rfind('/');
    const std::size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string last = file.substr(lastStart, 255 - 1 - Mark.size());
    return file.substr(0, lastStart) + "." + last + std::string(Mark);
}

}  // namespace

bool ReplaceWholeFile(const std::string& file, std::string_view bytes, std::string& reason) {
    std::string temporary = TemporaryBeside(file);
    if (int refusal = faults::WriteRefusal(temporary)) {
        reason = std::strerror(refusal);
        return false;
    }
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private: it gets the mode of the file it replaces, or the usual one.
    struct stat replaced;
    mode_t mode = 0;
    if (::stat(file.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        mode = replaced.st_mode & 0777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool written = fchmod(descriptor, mode) == 0 && WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
    written = Finish(descriptor, written, reason);
    if (written && std::rename(temporary.c_str(), file.c_str()) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace hostapp
