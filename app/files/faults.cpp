/*
 * Holds the faults to be played and answers the file services' questions about them. The Make and
 * Fail calls add normalized paths to lists in one shared State, and the Refusal calls compare a
 * path with them and return an errno or 0. Nothing on disk is touched. The faults add up until
 * Clear, except the disk limit, where a new call replaces the old one.
 */
#include "app/files/faults.h"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "app/files/absolute_path.h"

namespace app::faults {
namespace {

struct State {
    std::vector<std::filesystem::path> unwritable;
    std::vector<std::filesystem::path> unreadable;
    std::vector<std::filesystem::path> closedFolders;
    std::vector<std::filesystem::path> failingRenames;
    std::optional<std::uint64_t> diskLeft;
};

// Made at the first call, so it is ready whichever caller comes first.
State& Faults() {
    static State state;
    return state;
}

// Compared lexically, so that a file not there yet is matched as well as one that is.
std::filesystem::path Normal(const std::string& path) {
    // Normalized again because AbsolutePath hands the path back as given when it cannot complete
    // it.
    return std::filesystem::path(AbsolutePath(path)).lexically_normal();
}

// Compares name by name, not as text: /a/b/c is below /a/b, while /a/bc is not.
bool IsAtOrBelow(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the empty name a trailing "/" leaves
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

int Refusal(const std::vector<std::filesystem::path>& roots, const std::string& path) {
    // With no fault set, the usual case, a question costs no path work.
    if (roots.empty()) return 0;
    const std::filesystem::path normal = Normal(path);
    for (const std::filesystem::path& root : roots)
        if (IsAtOrBelow(normal, root)) return EACCES;
    return 0;
}

}  // namespace

void MakeUnwritable(const std::string& path) { Faults().unwritable.push_back(Normal(path)); }

void MakeFolderUnwritable(const std::string& folder) { Faults().closedFolders.push_back(Normal(folder)); }

void MakeUnreadable(const std::string& path) { Faults().unreadable.push_back(Normal(path)); }

// Counts from this call on; what was written before does not use up the bytes.
void FillDiskAfter(std::uint64_t bytes) { Faults().diskLeft = bytes; }

void FailRenamesOnto(const std::string& path) { Faults().failingRenames.push_back(Normal(path)); }

void Clear() { Faults() = State{}; }

int WriteRefusal(const std::string& path) { return Refusal(Faults().unwritable, path); }

int ReadRefusal(const std::string& path) { return Refusal(Faults().unreadable, path); }

// The shared search answers EACCES; a failing rename is to look like a disk error instead.
int RenameRefusal(const std::string& path) { return Refusal(Faults().failingRenames, path) ? EIO : 0; }

int FolderRefusal(const std::string& folder) {
    // A folder at or below an unwritable path takes no new entry either.
    if (const int refusal = WriteRefusal(folder)) return refusal;
    const std::filesystem::path normal = Normal(folder);
    // Matches the folder itself, not those below it. A closed folder named with a trailing "/" has
    // an empty last name, so its parent path is compared as well: "/a/b/" then matches "/a/b".
    for (const std::filesystem::path& closed : Faults().closedFolders)
        if (normal == closed || (closed.filename().empty() && normal == closed.parent_path())) return EACCES;
    return 0;
}

// With 10 bytes left, a write of 4 gets 4 and leaves 6; the next, of 8, gets 6 and leaves 0; after
// that the answer is 0. Without a limit the whole request is granted and nothing is counted.
std::size_t TakeDiskSpace(std::size_t wanted) {
    std::optional<std::uint64_t>& left = Faults().diskLeft;
    if (!left) return wanted;
    const std::size_t taken = *left < wanted ? static_cast<std::size_t>(*left) : wanted;
    *left -= taken;
    return taken;
}

}  // namespace app::faults
