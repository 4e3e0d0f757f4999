// What the host tells of a file on the disk without reading it, where its table offers that.
#pragma once

#include "host/host_api.h"
#include "host/path.h"

namespace host {

// Whether the host's table has GetFileStamp: version 7502 or above and the entry set.
bool OffersFileStamps();

// Whether the table also tells the stamp of a file it opened, and keeps a failed open to itself when
// asked: version 7503 or above, GetFileStamp and GetBinaryFileStamp set.
bool OffersOpenFileStamps();

// True when a regular file is at file (as FileExists), its stamp then in out. False, out unchanged,
// also when the table offers no stamps.
bool GetFileStamp(const Path& file, EptFileStamp& out);

// The same file, unchanged in between as far as the file system can tell.
bool SameStamp(const EptFileStamp& a, const EptFileStamp& b);

}  // namespace host
