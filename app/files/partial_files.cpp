#include "app/files/partial_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>

#include "app/files/faults.h"
#include "app/files/interrupts.h"
#include "app/files/open_file.h"

namespace app {
namespace {

// The temporary stands beside the target, hidden, and holds ".ept-partial-": a suffix that no
// listing takes for a point file or an OBJ file. The target's name is cut so that the temporary's
// still fits a file name's 255 bytes, process id and start time included.
constexpr std::string_view PartialMark = ".ept-partial-";
constexpr std::size_t PartialRandomLength = 6;
constexpr std::size_t OwnerRoom = 10 + 1 + 20 + 1;  // "PID-START-"
constexpr std::size_t PartialNameRoom = 255 - 1 - PartialMark.size() - OwnerRoom - PartialRandomLength;

// A process's start time in clock ticks after boot (field 22 of /proc/PID/stat), none when it runs
// no longer.
std::optional<unsigned long long> StartTimeOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return std::nullopt;
    // The command name (field 2) may hold spaces and parentheses; the fields after it do not.
    std::size_t at = text.rfind(')');
    if (at == std::string::npos) return std::nullopt;
    for (int field = 2; field < 22 && at != std::string::npos; ++field) at = text.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
    unsigned long long start = 0;
    const char* first = text.data() + at + 1;
    if (std::from_chars(first, text.data() + text.size(), start).ec != std::errc()) return std::nullopt;
    return start;
}

const std::string& OwnerTag() {
    static const std::string tag =
        std::to_string(::getpid()) + "-" + std::to_string(StartTimeOf(::getpid()).value_or(0)) + "-";
    return tag;
}

// The writer a temporary's name gives, when it gives one.
struct Owner {
    pid_t pid;
    unsigned long long start;
};
std::optional<Owner> OwnerOf(std::string_view name) {
    const std::size_t mark = name.rfind(PartialMark);
    if (mark == std::string_view::npos) return std::nullopt;
    std::string_view rest = name.substr(mark + PartialMark.size());
    Owner owner{};
    auto [pidEnd, pidError] = std::from_chars(rest.data(), rest.data() + rest.size(), owner.pid);
    if (pidError != std::errc() || pidEnd == rest.data() + rest.size() || *pidEnd != '-') return std::nullopt;
    const char* startBegin = pidEnd + 1;
    auto [startEnd, startError] = std::from_chars(startBegin, rest.data() + rest.size(), owner.start);
    if (startError != std::errc() || startEnd == rest.data() + rest.size() || *startEnd != '-')
        return std::nullopt;
    return owner;
}

bool Running(const Owner& owner) {
    const std::optional<unsigned long long> start = StartTimeOf(owner.pid);
    return start && *start == owner.start;
}

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The extended attributes of the file replaced, its access list among them, kept on the file that
// replaces it as its owner and mode are. What the process may not set (another's security label)
// or the file system cannot hold is left out, as an owner it may not give is.
void KeepExtendedAttributes(const std::string& replaced, int fd) {
    const ssize_t listed = ::listxattr(replaced.c_str(), nullptr, 0);
    if (listed <= 0) return;
    std::string names(static_cast<std::size_t>(listed), '\0');
    const ssize_t got = ::listxattr(replaced.c_str(), names.data(), names.size());
    if (got <= 0) return;
    names.resize(static_cast<std::size_t>(got));
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        const ssize_t size = ::getxattr(replaced.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(replaced.c_str(), name.c_str(), value.data(), value.size());
        if (read >= 0) ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(read), 0);
    }
}

}  // namespace

int PlanWrite(const std::string& name, WriteTarget& target) {
    // No last component to write, nor to put a temporary beside; a name the system would end at
    // its NUL names another file.
    if (name.empty() || PathHoldsNul(name)) return ENOENT;
    if (name.back() == '/') return EISDIR;
    struct stat status;
    if (::stat(name.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return EISDIR;
        // A pipe's open waits for a reader that may never come, a socket takes no open: refused as
        // the system refuses them to an open that must not wait. A device is written in place.
        if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return ENXIO;
        if (!S_ISREG(status.st_mode)) return 0;
        // A file its owner protected stays protected, although its folder would let it be replaced.
        if (::access(name.c_str(), W_OK) != 0) return errno;
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved) return errno;
        target.path = resolved;
        std::free(resolved);
        // A rename would give the other names of the file the old contents, or cannot be made: the
        // file is written where it stands.
        const std::string folder = FolderOf(target.path);
        if (status.st_nlink > 1 || ::access(folder.c_str(), W_OK | X_OK) != 0 ||
            faults::FolderRefusal(folder)) {
            target.existingInPlace = true;
            return 0;
        }
        target.keptMode = status.st_mode & 07777;
        target.keptOwner = status.st_uid;
        target.keptGroup = status.st_gid;
    } else if (errno != ENOENT) {
        return errno;
    } else if (::lstat(name.c_str(), &status) == 0) {
        return 0;  // a link to a file not there yet: the link's target is made, in place
    } else {
        target.path = name;
        if (const int refusal = faults::FolderRefusal(FolderOf(name))) return refusal;
    }
    const std::size_t slash = target.path.rfind('/');
    const std::size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view last = std::string_view(target.path).substr(lastStart);
    target.partialPath = target.path.substr(0, lastStart) + "." +
                         std::string(last.substr(0, PartialNameRoom)) + std::string(PartialMark) +
                         OwnerTag() + std::string(PartialRandomLength, 'X');
    return 0;
}

int CreatePartial(WriteTarget& target) {
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::set<std::string> swept;
    if (const std::string folder = FolderOf(target.partialPath); swept.insert(folder).second)
        RemoveStalePartialFiles(folder);
    const std::size_t randomStart = target.partialPath.size() - PartialRandomLength;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = randomStart; i < target.partialPath.size(); ++i)
            target.partialPath[i] = Letters[random() % (sizeof Letters - 1)];
        int fd;
        {
            // On the interrupts' list before an interrupt can find it made.
            InterruptSafe safe;
            fd = OpenFile(target.partialPath, O_WRONLY | O_CREAT | O_EXCL);
            if (fd >= 0) target.removedOnInterrupt = RemoveOnInterrupt(target.partialPath);
        }
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fd;
        // Owner first: a change of owner clears the set-id bits that the mode then gives back.
        struct stat made;
        if (target.keptOwner && ::fstat(fd, &made) == 0 &&
            (made.st_uid != *target.keptOwner || made.st_gid != *target.keptGroup)) {
            // Where the process may not give the file away (not root), the group alone may still be kept.
            if (::fchown(fd, *target.keptOwner, *target.keptGroup) != 0 && made.st_gid != *target.keptGroup &&
                ::fchown(fd, static_cast<uid_t>(-1), *target.keptGroup) != 0) {
                // The new file stays the process's own, as any file it makes.
            }
        }
        if (target.keptMode) {
            ::fchmod(fd, *target.keptMode);
            // After the mode, which an access list's mask would otherwise change again.
            KeepExtendedAttributes(target.path, fd);
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

void EndPartial(WriteTarget& target) {
    ForgetOnInterrupt(target.removedOnInterrupt);
    target.removedOnInterrupt = 0;
}

bool IsPartialWriteName(std::string_view name) {
    if (name.size() < 1 + PartialMark.size() + PartialRandomLength || name.front() != '.') return false;
    const std::size_t mark = name.rfind(PartialMark);
    return mark != std::string_view::npos && mark > 1 &&
           name.size() - mark - PartialMark.size() >= PartialRandomLength;
}

std::vector<PartialFile> FindPartialFiles(const std::string& folder) {
    std::vector<PartialFile> found;
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!IsPartialWriteName(name)) continue;
        PartialFile file{
            (folder.empty() || folder.back() == '/' ? folder : folder + "/") + std::string(name), {}, false};
        if (const std::optional<Owner> owner = OwnerOf(name)) {
            file.writer = owner->pid;
            file.writerRunning = Running(*owner);
        }
        found.push_back(std::move(file));
    }
    ::closedir(listing);
    std::sort(found.begin(), found.end(),
              [](const PartialFile& a, const PartialFile& b) { return a.path < b.path; });
    return found;
}

std::size_t RemoveStalePartialFiles(const std::string& folder) {
    std::size_t removed = 0;
    for (const PartialFile& file : FindPartialFiles(folder))
        if (file.writer && !file.writerRunning && ::unlink(file.path.c_str()) == 0) ++removed;
    return removed;
}

}  // namespace app
