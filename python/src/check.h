// Host.check: what `ept check --json` reports on a folder, made with the module that is loaded
// already rather than one loaded for the report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace ept_python {

struct CheckRequest {
    std::string folder;
    std::string meshFile;                             // a scene whose first mesh the files are for
    std::optional<std::vector<EptPoint>> meshPoints;  // or that mesh's points
};

struct CheckOutcome {
    std::string json;   // the report, when one was made
    std::string error;  // else the command line's line(s) for why not
    std::string said;   // filled by the caller: what the module and host said meanwhile
};

// `ept check`'s job on the folder, with the mesh given as a scene file or as points.
// Call with the host locked and the module started.
CheckOutcome CheckFolder(const CheckRequest& request);

}  // namespace ept_python
