// `ept export`: what a person does in a host to export points. Make an object active, ask the
// export command whether it can run, run it, answer its chooser; then tell what was written, since
// the command itself reports nothing.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

struct ExportRequest {
    std::string scene;                      // for the lines; the document is loaded already
    std::optional<std::string> objectName;  // the first object of that name, depth first
    bool all = false;                       // every top-level mesh object, one file each
    std::optional<std::string> output;      // answers the chooser: a file, or a folder for groups
};

// Runs the registered export command on document. One line per file written on out, one line per
// problem on err; Done when the job was done whole, else Failed.
Outcome Export(EptDocument* document, const ExportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
