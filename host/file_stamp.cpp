/*
 * Asks the host table for file stamps and compares them. Each query checks version and entry
 * before the call, so an older table yields false.
 */
#include "host/file_stamp.h"

namespace host {

bool OffersFileStamps() {
    // The version first: a table older than 7502 ends before the entry.
    const EptHostInterface& table = Interface();
    return table.version >= EPT_FILE_STAMP_INTERFACE_VERSION && table.GetFileStamp;
}

bool OffersOpenFileStamps() {
    const EptHostInterface& table = Interface();
    // 7503 already implies 7502; OffersFileStamps adds the test that GetFileStamp is set.
    return OffersFileStamps() && table.version >= EPT_OPEN_FILE_STAMP_INTERFACE_VERSION &&
           table.GetBinaryFileStamp;
}

bool GetFileStamp(const Path& file, EptFileStamp& out) {
    return OffersFileStamps() && Interface().GetFileStamp(file.Handle(), &out) != 0;
}

bool SameStamp(const EptFileStamp& a, const EptFileStamp& b) {
    // Content rewritten at the same size with its modified time put back still differs in the
    // changed time.
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds &&
           a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
}

}  // namespace host
