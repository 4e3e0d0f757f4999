/*
 * Reads whole files into strings and replaces whole files on disk, asking the faults functions
 * first so that simulated failures follow the same paths as real ones. ReplaceWholeFile plans the
 * target, writes all bytes, closes the descriptor and then renames, and each step runs only if the
 * earlier ones succeeded. Failure reasons come from errno, so they must be read before another
 * system call can overwrite it.
 */
#include "hostapp/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostapp/faults.h"
#include "hostapp/partial_files.h"

namespace hostapp {
namespace {

// Loops because write may accept fewer bytes than offered: if 10 are offered and 4 are written,
// the next round offers the last 6.
bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = faults::TakeDiskSpace(bytes.size());
        ssize_t written = -1;
        // No simulated space left: written stays -1, so this takes the same failure path as a real
        // full disk.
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
    // Read before close, which could overwrite errno.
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
    // Assigned only once reading is over, which keeps the caller's string unchanged on the
    // failures above.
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
    // The file looks regular, so an attempt to open it is what brings out the system's reason,
    // such as missing permission.
    int descriptor = ::open(file.c_str(), O_RDONLY);
    if (descriptor < 0) return std::strerror(errno);
    ::close(descriptor);
    return "cannot be read";
}

bool ReplaceWholeFile(const std::string& file, std::string_view bytes, std::string& reason) {
    WriteTarget target;
    int refusal = faults::WriteRefusal(file);
    if (!refusal) refusal = PlanWrite(file, target);
    // An empty partial path means there is no temporary: the bytes go straight to the target, and
    // the sync, rename and unlink below are skipped.
    const bool replacing = !target.partialPath.empty();
    int descriptor = -1;
    if (!refusal) {
        if (replacing) {
            descriptor = CreatePartial(target);
        } else {
            do {  // a device or a pipe: written in place
                descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            } while (descriptor < 0 && errno == EINTR);
        }
        // Both ways of opening leave their reason in errno.
        if (descriptor < 0) refusal = errno;
    }
    if (refusal) {
        reason = std::strerror(refusal);
        return false;
    }
    // On the disk before the rename, so that even a crash leaves the old bytes or all the new ones.
    bool written = WriteAll(descriptor, bytes) && (!replacing || ::fsync(descriptor) == 0);
    written = Finish(descriptor, written, reason);
    // Comes after the close, since a failing close also means the bytes may not be whole and the
    // old file must stay.
    if (written && replacing && std::rename(target.partialPath.c_str(), target.path.c_str()) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    // Also reached when the rename failed; the temporary would otherwise remain beside the target.
    if (!written && replacing) ::unlink(target.partialPath.c_str());
    return written;
}

}  // namespace hostapp
