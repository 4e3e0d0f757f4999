// Renames inside one folder done all or not at all, whatever ends the process: a journal of them
// in the folder (".ept-renames"), written and synced before the first rename, is removed after
// the last. An interrupt takes back what was done before the process ends; a process killed
// outright leaves the journal, and the next look at the folder (TakeBackUnfinishedRenames, which
// the host's folder listings call) takes its renames back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct FolderRename {
    std::string from;  // names in the folder, no "/"
    std::string to;
};

// Renames each in order, never over a file that is there. False, with "<file>: <reason>" in
// error, when one fails or the journal cannot be written; then every rename done is taken back.
// A folder another process is renaming in is refused.
bool RenameAllOrNothing(const std::string& folder, const std::vector<FolderRename>& renames,
                        std::string& error);

// Takes back the renames of a journal that folder holds from a process that did not finish them,
// and removes the journal; nothing when there is none or its process still runs. Answers how many
// files got their names back.
std::size_t TakeBackUnfinishedRenames(const std::string& folder);

// The journal's name, which the host's listings leave out.
bool IsRenameJournalName(std::string_view name);

}  // namespace app
