/*
 * Wraps one host listing handle: Start must succeed before Next, and Next before the entry
 * queries, while a null handle makes them answer false or an empty path.
 */
#include "host/folder_list.h"

namespace host {

FolderList::FolderList() : list_(Interface().OpenFolderList()) {}

FolderList::~FolderList() { Close(); }

bool FolderList::Start(const Path& folder) {
    return list_ && Interface().StartFolderList(list_, folder.Handle()) != 0;
}

bool FolderList::Next() { return list_ && Interface().NextFolderEntry(list_) != 0; }

bool FolderList::EntryIsFolder() const { return list_ && Interface().EntryIsFolder(list_) != 0; }

Path FolderList::EntryName() const {
    Path name;
    if (list_) Interface().GetEntryName(list_, name.Handle());
    return name;
}

void FolderList::Close() {
    if (!list_) return;
    Interface().CloseFolderList(list_);
    // Nulling the handle keeps the destructor from closing it twice.
    list_ = nullptr;
}

}  // namespace host
