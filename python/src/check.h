// Host.check: what `ept check --json` reports on a folder, made with the module that is loaded
// already rather than one loaded for the report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace ept_python {

struct CheckRequest {
    std::string folder;
    std::string meshFile;                             // a scene whose first mesh the files are for
    std::optional<std::vector<EptPoint>> meshPoints;  // or that mesh's points
};

// `ept check`'s job on the folder, with the mesh given as a scene file or as points: the report as
// `ept check --json` writes it, or none after its problems. Call with the host locked and the module
// started.
std::optional<std::string> CheckFolder(const CheckRequest& request, app::Problems& problems);

}  // namespace ept_python
