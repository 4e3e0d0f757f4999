#include "app/services/file_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "app/files/open_file.h"
#include "app/files/shown_name.h"
#include "app/services/file_stamps.h"
#include "app/services/guarded.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app {
namespace {

std::string Join(const std::string& folder, std::string_view component) {
    if (folder.empty()) return std::string(component);
    return folder.back() == '/' ? folder + std::string(component) : folder + "/" + std::string(component);
}

// A link to a regular file counts: the user sees a file there. status is then the file's. A name
// holding a NUL names no file, as no open takes it.
bool StatRegularFile(const std::string& name, struct stat& status) {
    return !name.empty() && !PathHoldsNul(name) && ::stat(name.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

bool IsRegularFile(const std::string& name) {
    struct stat status;
    return StatRegularFile(name, status);
}

// The real sub-folders, sorted, so every search over the same tree takes the same road.
std::vector<std::string> SubFolders(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int32_t FileExists(const EptPath* file) { return IsRegularFile(PathName(file)) ? 1 : 0; }

// The existence test and the stamp from one stat: a module that asks for both at every frame pays
// for one.
int32_t GetFileStamp(const EptPath* file, EptFileStamp* out) {
    struct stat status;
    if (!StatRegularFile(PathName(file), status)) return 0;
    if (out) *out = StampOf(status);
    return 1;
}

// The folders the search has sent a track to, each told once: the module makes a found file's
// folder its sequence's, so every later key plays from there, which may be another cache entirely.
std::set<std::string>& ToldFolders() {
    static std::set<std::string> told;
    return told;
}

std::size_t& FindCount() {
    static std::size_t finds = 0;
    return finds;
}

int32_t LocateFile(const EptPath* documentPath, const EptPath* fileName, EptPath* result) {
    const std::string found = LocateBeside(PathString(documentPath), PathString(fileName));
    if (found.empty()) return 0;
    const std::size_t slash = found.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : found.substr(0, slash == 0 ? 1 : slash);
    const std::string asked = PathString(fileName);
    const std::string last = found.substr(slash == std::string::npos ? 0 : slash + 1);
    // A key's name that is a path of its own is joined to the sequence's folder as any name is, so
    // only its last component is ever found.
    if (ToldFolders().insert(folder).second)
        messages::Diagnose(
            asked.find('/') != std::string::npos
                ? ShownName(asked) + ": a key names a path, not a file's name; the file search found " +
                      ShownName(last) + " in " + ShownName(folder) + ", which the track now plays from"
                : ShownName(last) + ": not in its track's folder; the file search found it in " +
                      ShownName(folder) + ", which the track now plays from");
    SetPath(result, found);
    ++FindCount();
    return 1;
}

}  // namespace

std::size_t SearchFinds() { return FindCount(); }

std::string LocateBeside(std::string_view documentPath, std::string_view fileName) {
    if (documentPath.empty()) return {};
    const std::string_view name = fileName.substr(fileName.rfind('/') + 1);
    // No entry of a folder holds a NUL; the system would look for the name before it.
    if (name.empty() || name == "." || name == ".." || PathHoldsNul(name)) return {};

    // The document's folder as POSIX splits it; a bare document name lives in the current folder.
    std::string start;
    if (const std::size_t slash = documentPath.rfind('/'); slash != std::string_view::npos) {
        start = std::string(documentPath.substr(0, slash + 1));
        if (const std::size_t kept = start.find_last_not_of('/'); kept != std::string::npos)
            start.erase(kept + 1);
    }

    std::deque<std::pair<std::string, int>> folders{{start, 0}};
    while (!folders.empty()) {
        auto [folder, depth] = std::move(folders.front());
        folders.pop_front();
        std::string candidate = Join(folder, name);
        if (IsRegularFile(candidate)) return candidate;
        if (depth == SearchDepth) continue;
        for (const std::string& sub : SubFolders(folder)) folders.emplace_back(Join(folder, sub), depth + 1);
    }
    return {};
}

void ResetFileSearch() { ToldFolders().clear(); }

void InstallFileSearch(EptHostInterface& table) {
    table.FileExists = GuardedEntry<FileExists>;
    table.LocateFile = GuardedEntry<LocateFile>;
    table.GetFileStamp = GuardedEntry<GetFileStamp>;
}

}  // namespace app
