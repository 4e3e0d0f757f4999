#include "app/files/partial_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "app/files/open_file.h"

namespace app {
namespace {

// The temporary stands beside the target, hidden, and ends in "ept-partial-XXXXXX": a suffix that
// no listing takes for a point file or an OBJ file. The target's name is cut so that the temporary's
// still fits a file name's 255 bytes.
constexpr std::string_view PartialMark = ".ept-partial-";
constexpr std::size_t PartialRandomLength = 6;
constexpr std::size_t PartialNameRoom = 255 - 1 - PartialMark.size() - PartialRandomLength;

}  // namespace

int PlanWrite(const std::string& name, WriteTarget& target) {
    // No last component to write, nor to put a temporary beside.
    if (name.empty()) return ENOENT;
    if (name.back() == '/') return EISDIR;
    struct stat status;
    if (::stat(name.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return EISDIR;
        if (!S_ISREG(status.st_mode)) return 0;
        // A file its owner protected stays protected, although its folder would let it be replaced.
        if (::access(name.c_str(), W_OK) != 0) return errno;
        target.keptMode = status.st_mode & 0777;
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved) return errno;
        target.path = resolved;
        std::free(resolved);
    } else if (errno != ENOENT) {
        return errno;
    } else if (::lstat(name.c_str(), &status) == 0) {
        return 0;  // a link to a file not there yet: the link's target is made, in place
    } else {
        target.path = name;
    }
    const std::size_t slash = target.path.rfind('/');
    const std::size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view last = std::string_view(target.path).substr(lastStart);
    target.partialPath = target.path.substr(0, lastStart) + "." +
                         std::string(last.substr(0, PartialNameRoom)) + std::string(PartialMark) +
                         std::string(PartialRandomLength, 'X');
    return 0;
}

int CreatePartial(WriteTarget& target) {
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t randomStart = target.partialPath.size() - PartialRandomLength;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = randomStart; i < target.partialPath.size(); ++i)
            target.partialPath[i] = Letters[random() % (sizeof Letters - 1)];
        const int fd = OpenFile(target.partialPath, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd >= 0 && target.keptMode) ::fchmod(fd, *target.keptMode);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsPartialWriteName(std::string_view name) {
    if (name.size() < 1 + PartialMark.size() + PartialRandomLength || name.front() != '.') return false;
    return name.substr(name.size() - PartialRandomLength - PartialMark.size(), PartialMark.size()) ==
           PartialMark;
}

}  // namespace app
