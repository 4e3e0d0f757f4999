// The track filler: a command that turns a folder of numbered point files into a point-cache track
// on the active mesh object, one key per file in the order of the numbers, one frame apart from 0.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"
#include "sources/command_base.h"
#include "sources/stack.h"

namespace ept {

inline constexpr int32_t TrackFillerCommandId = 1002494;

class TrackFillerCommand : public CommandBase {
public:
    // Always 1: a cancelled chooser or an empty folder ends the run quietly.
    int32_t Run(EptDocument* document) override;
    // CommandEnabled when the active object is a mesh, else 0.
    int32_t QueryState(EptDocument* document) override;
};

// record gets fileName without its last suffix, and the number after the name's last "_" (the whole
// name when it has none), read as the host reads decimal text.
void SetFromFileName(NumberedFile& record, const host::Path& fileName);

// Orders records by number alone; names never break a tie.
class NumberedFileSorter {
public:
    virtual ~NumberedFileSorter() = default;
    // -1 when a's number is less than b's, 1 when greater, 0 when equal.
    virtual int32_t CompareNumbers(const NumberedFile& a, const NumberedFile& b) const;
};

// Sorts count records in place, ascending, by heapsort: not stable, so equal numbers come out in the
// order the sift leaves them. Fewer than two records stay as they are.
void SortNumberedFiles(NumberedFile* records, int32_t count, const NumberedFileSorter& sorter);

}  // namespace ept
