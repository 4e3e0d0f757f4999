// What `ept play --out` is about to write, checked before the first file is: two objects that would
// write one file, a name that cannot be a file name, a file that this run reads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::jobs {

// True when the objects' frames may be written into folder in the format, laid out as `layout`
// (PlayLayout); files of a frame each are numbered firstNumber on. False after its failure in
// problems, nothing written, for a name holding a NUL or two names giving one file, or for a file the
// frames would replace that the run reads (sceneFile, a point file of the tracks).
bool CheckPlayTargets(EptDocument* document, const std::vector<EptObject*>& objects,
                      const std::string& sceneFile, const std::string& folder, const CacheFormat& format,
                      FileLayout layout, std::size_t firstNumber, std::size_t frames, Problems& problems);

}  // namespace app::jobs
