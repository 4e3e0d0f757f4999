// What `ept play --out` is about to write, checked before the first file is: two objects that would
// write one file, a name that cannot be a file name, a file that this run reads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::jobs {

enum class PlayFormat { Obj, Pc2, Mdd };

// The file an object's frames go to: "NAME.pc2", "NAME.mdd", or for OBJ the first frame's.
std::string PlayTargetName(const std::string& objectName, PlayFormat format, std::size_t frame = 0);

// True when the objects' frames may be written into folder; OBJ frames are numbered firstNumber on.
// False after its failure in problems, nothing written, for a name holding a NUL or two names giving
// one file, or for a file the frames would replace that the run reads (sceneFile, a point file of the
// tracks).
bool CheckPlayTargets(EptDocument* document, const std::vector<EptObject*>& objects,
                      const std::string& sceneFile, const std::string& folder, PlayFormat format,
                      std::size_t firstNumber, std::size_t frames, Problems& problems);

}  // namespace app::jobs
