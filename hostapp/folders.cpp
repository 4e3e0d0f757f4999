/*
 * Implements the host's folder listing for the module. A list is opened, started on a folder,
 * stepped with NextFolderEntry, queried for its current entry and finally closed. Starting copies
 * the folder's names into the list, so the later calls no longer touch the disk. Open lists are
 * also recorded in a set, whose size tells how many were never closed.
 */
#include "hostapp/folders.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "hostapp/faults.h"
#include "hostapp/guarded.h"
#include "hostapp/host_interface.h"
#include "hostapp/partial_files.h"
#include "hostapp/values.h"

struct EptFolderList_ {
    struct Entry {
        std::string name;
        bool isFolder;
    };
    std::vector<Entry> entries;
    std::size_t next = 0;  // entries[next - 1] is the current one; 0 before the first NextFolderEntry
};

namespace hostapp {
namespace {

std::unordered_set<const void*>& LiveLists() {
    static std::unordered_set<const void*> live;
    return live;
}

EptFolderList* OpenFolderList() {
    auto* list = new (std::nothrow) EptFolderList_;
    // Only successful allocations are recorded; a failed one returns null to the module.
    if (list) LiveLists().insert(list);
    return list;
}

void CloseFolderList(EptFolderList* list) {
    if (!list) return;
    LiveLists().erase(list);
    delete list;
}

int32_t StartFolderList(EptFolderList* list, const EptPath* folder) {
    if (!list) return 0;
    // Cleared before anything can fail, so a list reused on an unreadable folder does not keep
    // showing the previous one.
    list->entries.clear();
    list->next = 0;
    const std::string name = PathString(folder);
    if (name.empty() || faults::ReadRefusal(name)) return 0;
    std::error_code error;
    std::filesystem::directory_iterator it(name, error);
    if (error) return 0;
    // The snapshot is taken whole, so an entry vanishing while the module walks changes nothing.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::string entryName = it->path().filename().string();
        // A file still being written, or left by a write that never finished, is not there yet.
        if (IsPartialWriteName(entryName)) continue;
        // An entry whose kind cannot be determined is listed as a file; the error does not end the
        // listing.
        std::error_code ignored;
        // A link to a folder lists as a folder, the way the user sees it.
        const bool isFolder = it->is_directory(ignored);
        list->entries.push_back({std::move(entryName), isFolder});
    }
    // Reading failed partway: the entries collected so far are dropped, so the module gets a
    // failure and not a partial folder.
    if (error) {
        list->entries.clear();
        return 0;
    }
    // Directory iteration has no defined order, so sorting makes listings repeatable. Names
    // compare by character code, which puts "B" before "a".
    std::sort(list->entries.begin(), list->entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return 1;
}

int32_t NextFolderEntry(EptFolderList* list) {
    // Stops next at one past the size. With 2 entries the calls answer 1, 1, 0, leaving next at 3;
    // further calls answer 0 without moving it.
    if (!list || list->next > list->entries.size()) return 0;
    ++list->next;
    return list->next <= list->entries.size() ? 1 : 0;
}

const EptFolderList_::Entry* Current(const EptFolderList* list) {
    // There is no current entry before the first step or after the last one, so the queries below
    // answer 0 there.
    if (!list || list->next == 0 || list->next > list->entries.size()) return nullptr;
    return &list->entries[list->next - 1];
}

int32_t EntryIsFolder(EptFolderList* list) {
    const auto* entry = Current(list);
    return entry && entry->isFolder ? 1 : 0;
}

int32_t GetEntryName(EptFolderList* list, EptPath* out) {
    const auto* entry = Current(list);
    if (!entry) return 0;
    // Reached only with a current entry; otherwise out is left untouched.
    SetPath(out, entry->name);
    return 1;
}

}  // namespace

std::size_t LiveFolderLists() { return LiveLists().size(); }

void InstallFolders(EptHostInterface& table) {
    table.OpenFolderList = GuardedEntry<OpenFolderList>;
    table.StartFolderList = GuardedEntry<StartFolderList>;
    table.NextFolderEntry = GuardedEntry<NextFolderEntry>;
    table.EntryIsFolder = GuardedEntry<EntryIsFolder>;
    table.GetEntryName = GuardedEntry<GetEntryName>;
    table.CloseFolderList = GuardedEntry<CloseFolderList>;
}

// Forgets the open lists without deleting them. Closing one afterwards still works, because
// erasing an absent pointer does nothing.
void ResetFolders() { LiveLists().clear(); }

}  // namespace hostapp
