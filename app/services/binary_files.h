// Binary files for the module: 32-bit values, little-endian on disk, through a buffer of the host's
// own so that a value costs no system call, one at a time or many in one call. A file opened for writing
// replaces the one at its name only at a successful close: a failed or unfinished write leaves the earlier
// file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// File objects made and not yet freed since the last ResetBinaryFiles, for the leak report.
std::size_t LiveBinaryFiles();

// read() calls on files open for reading since the last ResetBinaryFiles: what a file costs the disk.
std::uint64_t DiskReads();

// While held, a failed open for reading is not told line by line: playback, which reopens a missing
// point file at every frame that needs it, tells of such files once, before it plays.
void HoldReadFailureLines(bool held);

// One file the module opened, or tried to open, for writing.
struct WrittenFile {
    std::string path;
    bool opened;                      // the open succeeded
    bool complete;                    // opened, and every write and the close succeeded
    bool failedOpenReported = false;  // the host's diagnostics named it and why the open failed
    std::string reason;               // why it is not whole, as the system told it; may be empty
};
// Every such file since the last reset or clear, in the order of the opens.
// The command line names from it each file not written whole, which the module is never told.
// New files are synced first (SyncNewFiles); one that does not reach the disk is not complete.
const std::vector<WrittenFile>& WriteJournal();
// How many entries the journal holds, without the sync WriteJournal makes: for marking a place in it.
std::size_t WriteJournalSize();
void ClearWriteJournal();

}  // namespace app
