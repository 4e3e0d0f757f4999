// `ept import`: what a person does in a host to bring a PC2 or MDD cache in as point files. For
// every sample, set a mesh object's points to it and run the export command on that object with the
// chooser answered by the next numbered file name, so that the track filler plays the files in the
// order of the samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/formats/import_timing.h"
#include "app/problems/problem.h"

namespace app::jobs {

struct ImportRequest {
    std::string cache;                 // a .pc2 or .mdd file
    std::string folder;                // for the point files, made when missing
    std::optional<std::string> name;   // of the object and the files; the cache's name by default
    std::optional<int32_t> frameRate;  // the document's, above 0: the rate the point files will be filled at
    bool dropFirst = false;            // leave the first sample out (a rest frame some packages write)
};

// What an import wrote: the point files written whole, in order, the samples it took, the folder,
// and the parts of the cache's timing that the point files keep only with an option (the fill rate,
// the start frame to play back from).
struct Imported {
    std::vector<std::string> written;
    std::size_t samples = 0;  // imported, the first left out not counted
    std::string folder;       // made absolute
    std::vector<TimeNote> kept;
};

// The point-file name of sample `index` for a cache named name, numbered as OBJ frames are:
// the name as GateFileName makes it, "_", the index in at least four digits, the point-file suffix.
std::string ImportedFileName(const std::string& name, std::size_t index);

// The request's own checks, before anything is loaded: a frame rate of 0 or below, a folder and a
// file given the wrong way round, an OBJ file given as the cache (bad requests).
bool CheckImportRequest(const ImportRequest& request, Problems& problems);

// Imports the cache through the registered export command, with a progress line on a terminal.
// Problems: the request's, a cache that cannot be opened or cut short (nothing written), the
// failure that stopped it (told with what was written), the timing no option keeps and other point
// files in the folder (warnings). No point file is left half written.
Imported Import(const ImportRequest& request, Problems& problems);

}  // namespace app::jobs
