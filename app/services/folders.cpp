/*
 * Gives the module a folder's entries as a sorted snapshot, walked through a handle. A handle is
 * opened, started on a folder, advanced before each entry is looked at, and closed; it can be
 * started again on another folder. ListFolder does the reading and also serves callers without a
 * handle, while LiveLists keeps count of the handles.
 */
#include "app/services/folders.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "app/files/faults.h"
#include "app/files/folder_renames.h"
#include "app/files/open_file.h"
#include "app/files/partial_files.h"
#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

struct EptFolderList_ {
    using Entry = app::FolderEntry;
    std::vector<Entry> entries;
    std::size_t next = 0;  // entries[next - 1] is the current one; 0 before the first NextFolderEntry
};

namespace app {

// On false, entries is empty; an empty folder gives true with no entries. A name that is empty or
// holds a NUL is refused before the disk is touched.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    if (folder.empty() || PathHoldsNul(folder) || faults::ReadRefusal(folder)) return false;
    // Renames a process could not finish are taken back before anyone reads the folder.
    TakeBackUnfinishedRenames(folder);
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return false;
    // The snapshot is taken whole, so an entry vanishing while the module walks changes nothing.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::string entryName = it->path().filename().string();
        // A file still being written, or left by a write that never finished, is not there yet.
        if (IsPartialWriteName(entryName) || IsRenameJournalName(entryName)) continue;
        std::error_code ignored;
        // A link to a folder counts as a folder; an entry whose type cannot be read counts as
        // none.
        entries.push_back({std::move(entryName), it->is_directory(ignored)});
    }
    // A failed increment can leave the iterator at its end, which finishes the loop before the
    // test inside it runs. Testing again here keeps a partial listing from passing as whole.
    if (error) {
        entries.clear();
        return false;
    }
    // The directory's own order is unspecified. Names compare byte by byte, so "f10" comes before
    // "f9" and "Z" before "a".
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return true;
}

namespace {

std::unordered_set<const void*>& LiveLists() {
    static std::unordered_set<const void*> live;
    return live;
}

// Answers null when there is no memory for the handle.
EptFolderList* OpenFolderList() {
    auto* list = new (std::nothrow) EptFolderList_;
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
    // Reset before the listing, so that even after a failed start no entry is current and the next
    // step answers 0.
    list->next = 0;
    return ListFolder(PathString(folder), list->entries) ? 1 : 0;
}

// With two entries, next becomes 1 and 2 with answer 1, then 3 with answer 0. Further calls stop
// at the first test, so next never runs past size + 1.
int32_t NextFolderEntry(EptFolderList* list) {
    if (!list || list->next > list->entries.size()) return 0;
    ++list->next;
    return list->next <= list->entries.size() ? 1 : 0;
}

// Null before the first step and after the last one, so the getters answer 0 there instead of
// reading outside entries.
const EptFolderList_::Entry* Current(const EptFolderList* list) {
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

// Forgets the handles without freeing them. One closed later is still deleted, as erasing an
// absent pointer does nothing.
void ResetFolders() { LiveLists().clear(); }

}  // namespace app
