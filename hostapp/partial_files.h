// Files written whole or not at all. A file being written goes under a hidden temporary beside its
// target, ".<name>.ept-partial-XXXXXX", which replaces the target only once every write and the
// close succeeded, so a write that fails or is cut short never destroys the file that was there.
// The module's binary files and the host's own writers (PC2, MDD) both write this way.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace hostapp {

// Whether a folder entry's name is one a file being written goes under until its close: the host's
// listings leave such names out.
bool IsPartialWriteName(std::string_view name);

// Where a file opened for writing goes. A regular file, or one still to be made, is written under a
// temporary name beside it (partialPath) that replaces it at a successful close. A device or a pipe
// is written in place (partialPath empty): there is no file to keep.
struct WriteTarget {
    std::string path;                // the file the temporary replaces: the target, its links followed
    std::string partialPath;         // a name with the random part still to fill in
    std::optional<mode_t> keptMode;  // the permissions of the file replaced, none for a new file
};

// 0, with target filled in, or the errno the open fails with.
int PlanWrite(const std::string& name, WriteTarget& target);

// Fills in the random part of the temporary's name and creates it; the open file, or -1 with errno.
int CreatePartial(WriteTarget& target);

}  // namespace hostapp
