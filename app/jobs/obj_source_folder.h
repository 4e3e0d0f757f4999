// The source folder of a conversion as a person counts its OBJ files: the ones the converter takes
// (suffix exactly "obj"), and those it passes over though their names end in ".obj" in some case.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/jobs/outcome.h"

namespace app::jobs {

struct ObjSourceListing {
    std::vector<std::string> converted;                           // file names, sorted
    std::vector<std::pair<std::string, std::string>> passedOver;  // name, why
};

// The folder's files as the host lists them for the module: links to folders count as folders.
// Nullopt after one line on err when source is missing, no folder or cannot be read.
std::optional<ObjSourceListing> ListObjSource(const std::string& source, std::ostream& err);

// "a, b, c".
std::string Joined(const std::vector<std::string>& parts);

// The end of a conversion of source: each written point file on out, then "<counts>; skipped: ...;
// not written: ..." on out when the conversion was whole, else on err naming source.
// Done only when whole.
Outcome TellConverted(const std::string& source, const std::vector<std::string>& written,
                      const std::string& counts, const std::vector<std::string>& skipped,
                      const std::vector<std::string>& failed, bool whole, std::ostream& out,
                      std::ostream& err);

}  // namespace app::jobs
