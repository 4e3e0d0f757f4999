// Finding files: a plain existence test, and the host's search from a document's location.
#pragma once

#include "host/path.h"

namespace host {

bool FileExists(const Path& file);

// Looks for fileName from documentPath; true when found, the full path then in result. A miss
// leaves result as it was.
bool LocateFile(const Path& documentPath, const Path& fileName, Path& result);

}  // namespace host
