// The table's path entries. A path splits as on POSIX: the folder part is everything before the
// last "/" (its own trailing slashes dropped, unless it is the root), the last component everything
// after it, so "/x/a.ept" is ("/x", "a.ept"), "a.ept" is ("", "a.ept") and "/x/" is ("/x", "").
#include <cstdint>
#include <string>
#include <string_view>

#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app {

// At the last ".", whatever comes before it, so ".hidden" has the suffix "hidden" and ".." an empty
// one, as "a." has.
std::size_t SuffixDot(std::string_view last) { return last.rfind('.'); }

namespace {

// Both parts are views into the string given to SplitPath, good only while that string lives
// unchanged.
struct Split {
    std::string_view folder;
    std::string_view last;
};

Split SplitPath(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {{}, name};
    std::string_view folder = name.substr(0, slash + 1);
    const std::size_t kept = folder.find_last_not_of('/');
    // A folder made of slashes alone has no other character to find and stays whole: "/x//a" gives
    // "/x", but "//a" gives "//".
    if (kept != std::string_view::npos) folder = folder.substr(0, kept + 1);
    return {folder, name.substr(slash + 1)};
}

std::string Join(std::string_view folder, std::string_view component) {
    // An empty folder adds no slash, so a bare name stays relative instead of landing under the
    // root. It also means back() below has a character to look at.
    if (folder.empty()) return std::string(component);
    std::string joined(folder);
    if (joined.back() != '/') joined += '/';
    joined += component;
    return joined;
}

EptPath* PathCreate() { return NewPath({}); }

EptPath* PathFromText(const EptText* text) { return NewPath(TextString(text)); }

EptPath* PathCopy(const EptPath* path) { return NewPath(PathString(path)); }

void PathAssign(EptPath* out, const EptPath* value) {
    // A null target is ignored, and assigning a path to itself is skipped.
    if (out && out != value) out->name = PathString(value);
}

EptText* PathToText(const EptPath* path) { return NewText(PathString(path)); }

int32_t PathIsEmpty(const EptPath* path) { return !path || path->name.empty() ? 1 : 0; }

EptPath* PathJoin(const EptPath* folder, const EptPath* component) {
    return NewPath(Join(PathString(folder), PathString(component)));
}

void PathSetLastComponent(EptPath* inOut, const EptPath* component) {
    if (!inOut) return;
    const std::string replacement = PathString(component);
    // Join builds a new string before the assignment replaces the name that the folder view points
    // into. "/x/a" with "b" becomes "/x/b", and "a" with "b" becomes "b".
    inOut->name = Join(SplitPath(inOut->name).folder, replacement);
}

// The view is used up within the same full expression, so a temporary from PathString would still
// stand while NewPath reads it.
EptPath* PathFolderPart(const EptPath* path) { return NewPath(SplitPath(PathString(path)).folder); }

EptPath* PathFileNamePart(const EptPath* path) { return NewPath(SplitPath(PathString(path)).last); }

// Replaces what follows the last dot of the last component, or adds a dot and the suffix when
// there is none: "a" with "ept" becomes "a.ept". The suffix is given without its dot.
void PathSetSuffix(EptPath* inOut, const EptText* suffix) {
    if (!inOut) return;
    const std::string_view last = SplitPath(inOut->name).last;
    const std::size_t lastStart = inOut->name.size() - last.size();
    const std::size_t dot = SuffixDot(last);
    if (dot == std::string_view::npos) {
        inOut->name += '.';
    } else {
        // The dot itself stays. In "/x/a.ept" lastStart is 3 and dot is 1, so erasing from 5
        // leaves "/x/a." for the new suffix.
        inOut->name.erase(lastStart + dot + 1);
    }
    inOut->name += TextString(suffix);
}

void PathRemoveSuffix(EptPath* inOut) {
    if (!inOut) return;
    const std::string_view last = SplitPath(inOut->name).last;
    const std::size_t dot = SuffixDot(last);
    // Here the dot goes too: for "/x/a.ept" the cut is at 8 - 5 + 1 = 4, leaving "/x/a". Only the
    // last component is searched, so "/x.d/a" is left as it is.
    if (dot != std::string_view::npos) inOut->name.erase(inOut->name.size() - last.size() + dot);
}

int32_t PathHasSuffix(const EptPath* path, const EptText* suffix) {
    // Views the path's own name, which outlives this statement, as last is still needed below. A
    // null path counts as empty, has no dot and answers 0.
    const std::string_view last = SplitPath(path ? std::string_view(path->name) : std::string_view()).last;
    const std::size_t dot = SuffixDot(last);
    // The comparison is exact, case included. "a." matches an empty suffix, while "a" without a
    // dot matches none.
    return dot != std::string_view::npos && last.substr(dot + 1) == TextString(suffix) ? 1 : 0;
}

int32_t PathEquals(const EptPath* a, const EptPath* b) { return PathString(a) == PathString(b) ? 1 : 0; }

}  // namespace

// nullopt means there is no dot at all, and an empty string means the name ends in one: "a"
// against "a.".
std::optional<std::string> PathSuffix(std::string_view path) {
    const std::string_view last = SplitPath(path).last;
    const std::size_t dot = SuffixDot(last);
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(last.substr(dot + 1));
}

void InstallPaths(EptHostInterface& table) {
    table.PathCreate = GuardedEntry<PathCreate>;
    table.PathFromText = GuardedEntry<PathFromText>;
    table.PathCopy = GuardedEntry<PathCopy>;
    table.PathDestroy = GuardedEntry<DestroyPath>;
    table.PathAssign = GuardedEntry<PathAssign>;
    table.PathToText = GuardedEntry<PathToText>;
    table.PathIsEmpty = GuardedEntry<PathIsEmpty>;
    table.PathJoin = GuardedEntry<PathJoin>;
    table.PathSetLastComponent = GuardedEntry<PathSetLastComponent>;
    table.PathFolderPart = GuardedEntry<PathFolderPart>;
    table.PathFileNamePart = GuardedEntry<PathFileNamePart>;
    table.PathSetSuffix = GuardedEntry<PathSetSuffix>;
    table.PathRemoveSuffix = GuardedEntry<PathRemoveSuffix>;
    table.PathHasSuffix = GuardedEntry<PathHasSuffix>;
    table.PathEquals = GuardedEntry<PathEquals>;
}

}  // namespace app
