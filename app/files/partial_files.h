// Files replaced whole or not at all: a file to write goes under a hidden temporary name beside
// its target, which a rename puts in its place only once everything was written. The host's binary
// files and the pages of `ept view` are written so.
//
// A temporary's name tells whose it is: ".NAME.ept-partial-PID-START-XXXXXX", the writing process's
// id and start time (clock ticks after boot). A temporary whose process is gone is left over by a
// writer that was killed; the first temporary made in a folder removes those, and an interrupt
// removes the process's own before it ends (see interrupts.h).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/interrupts.h"

namespace app {

// Where a file opened for writing goes. A regular file, or one still to be made, is written under a
// temporary name beside it (partialPath) that replaces it at a successful close, so that a write
// that fails or is cut short never destroys the file that was there. Written in place (partialPath
// empty): a device or a pipe, which has no file to keep, and a file that a rename would not replace
// as it stands: one with more than one name (hard links), or one in a folder that takes no new entry.
struct WriteTarget {
    std::string path;                // the file the temporary replaces: the target, its links followed
    std::string partialPath;         // a name with the random part still to fill in
    std::optional<mode_t> keptMode;  // the permissions of the file replaced, none for a new file
    std::optional<uid_t> keptOwner;  // the replaced file's owner and group, kept where the process may
    std::optional<gid_t> keptGroup;
    bool existingInPlace = false;   // an existing regular file written in place (see above)
    UndoId removedOnInterrupt = 0;  // the temporary's entry on the interrupts' list
};

// 0, with target filled in, or the errno the open fails with.
int PlanWrite(const std::string& name, WriteTarget& target);

// Fills in the random part of the temporary's name and creates it, with the replaced file's
// permissions, owner and group; the open file, or -1 with errno. The first one in a folder removes
// the temporaries of writers no longer running there. An interrupt removes the temporary until
// EndPartial.
int CreatePartial(WriteTarget& target);

// The temporary was renamed over its target or removed: an interrupt no longer removes it.
void EndPartial(WriteTarget& target);

// Whether a folder entry's name is one a file being written goes under until its close (a hidden
// ".<name>.ept-partial-..." beside the target): the host's listings leave such names out.
bool IsPartialWriteName(std::string_view name);

// A temporary found in a folder, and whether its writer still runs.
struct PartialFile {
    std::string path;
    std::optional<pid_t> writer;  // none for a name that does not tell
    bool writerRunning = false;
};
// The temporaries of folder, by name. Empty for a folder that cannot be listed.
std::vector<PartialFile> FindPartialFiles(const std::string& folder);

// Removes the temporaries of folder whose writers no longer run; answers how many it removed.
std::size_t RemoveStalePartialFiles(const std::string& folder);

}  // namespace app
