// Files replaced whole or not at all: a file to write goes under a hidden temporary name beside
// its target, which a rename puts in its place only once everything was written. The host's binary
// files and the pages of `ept view` are written so.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Where a file opened for writing goes. A regular file, or one still to be made, is written under a
// temporary name beside it (partialPath) that replaces it at a successful close, so that a write
// that fails or is cut short never destroys the file that was there. A device or a pipe is written
// in place (partialPath empty): there is no file to keep.
struct WriteTarget {
    std::string path;                // the file the temporary replaces: the target, its links followed
    std::string partialPath;         // a name with the random part still to fill in
    std::optional<mode_t> keptMode;  // the permissions of the file replaced, none for a new file
};

// 0, with target filled in, or the errno the open fails with.
int PlanWrite(const std::string& name, WriteTarget& target);

// Fills in the random part of the temporary's name and creates it, with the replaced file's
// permissions; the open file, or -1 with errno.
int CreatePartial(WriteTarget& target);

// Whether a folder entry's name is one a file being written goes under until its close (a hidden
// ".<name>.ept-partial-XXXXXX" beside the target): the host's listings leave such names out.
bool IsPartialWriteName(std::string_view name);

}  // namespace app
