// One run of the module's export command into a file the host names, as `ept import` runs it for
// every sample and `ept convert --all-objects` for every object of every frame.
#pragma once

#include <optional>
#include <string>

#include "app/services/binary_files.h"
#include "host/host_api.h"

namespace app::jobs {

enum class ExportResult {
    NoCommand,     // the module registered no export command
    NotEnabled,    // the command is not offered for the active object
    WroteNothing,  // it ran and opened no file
    Written,       // `file` holds the journal's record of the last file it wrote (complete or not)
};

struct ExportRun {
    ExportResult result = ExportResult::NoCommand;
    std::optional<WrittenFile> file;
};

// Runs the export command on the document's active object, its chooser answered with `file`. The
// host's records (write journal, chooser requests, progress) are cleared first, so that they hold
// this run only and do not grow with the files a job makes.
ExportRun ExportActiveObjectTo(EptDocument* document, const std::string& file);

}  // namespace app::jobs
