// The folder the module is to write into, made when it is not there yet, as a chooser's "new
// folder" button makes it. The host's faults count: a folder below an unwritable one is not made.
#pragma once

#include <string>

#include "app/problems/problem.h"

namespace app {

// True when folder is one afterwards; else false after its problem, a failure: a file in its place
// (NotAFolder) or a folder that cannot be made (CannotMakeFolder, with the system's reason).
bool MakeTargetFolder(const std::string& folder, Problems& problems);

}  // namespace app
