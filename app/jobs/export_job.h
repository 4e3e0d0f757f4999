// `ept export`: what a person does in a host to export points. Make an object active, ask the
// export command whether it can run, run it, answer its chooser; then tell what was written, since
// the command itself reports nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/jobs/write_report.h"
#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::jobs {

struct ExportRequest {
    std::string scene;                      // names the scene in problems; the document is loaded already
    std::optional<std::string> objectName;  // the first object of that name, depth first
    bool all = false;                       // every top-level mesh object, one file each
    std::optional<std::string> output;      // answers the chooser: a file, or a folder for groups
};

// What an export wrote: the files written whole, in the order first written.
struct Exported {
    std::vector<WrittenPointFile> written;
};

// Runs the registered export command on document. Every file not written whole, every object that
// gave none and every reason the command could not run is a failure in problems.
Exported Export(EptDocument* document, const ExportRequest& request, Problems& problems);

}  // namespace app::jobs
