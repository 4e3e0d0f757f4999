// The folder the module is to write into, made when it is not there yet, as a chooser's "new
// folder" button makes it. The host's faults count: a folder below an unwritable one is not made.
#pragma once

#include <ostream>
#include <string>

namespace app {

// True when folder is one afterwards; else false after one line on err.
bool MakeTargetFolder(const std::string& folder, std::ostream& err);

}  // namespace app
