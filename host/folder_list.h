// FolderList: a listing of one folder's entries, in the host's order; closed when the value goes.
#pragma once

#include "host/host_api.h"
#include "host/path.h"

namespace host {

class FolderList {
public:
    FolderList();  // IsOpen() tells whether the host had one to give
    ~FolderList();
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    bool IsOpen() const { return list_ != nullptr; }

    // Starts (or restarts) on folder; false when it cannot be read, and then there are no entries.
    bool Start(const Path& folder);
    // Moves to the next entry, also to the first after Start; false when none is left.
    bool Next();
    bool EntryIsFolder() const;
    Path EntryName() const;  // without folder; empty when there is no current entry

    // Gives the listing back before the value goes; afterwards the list is no longer open.
    void Close();

private:
    EptFolderList* list_;
};

}  // namespace host
