// `ept import`: what a person does in a host to bring a PC2 or MDD cache in as point files. For
// every sample, set a mesh object's points to it and run the export command on that object with the
// chooser answered by the next numbered file name, so that the track filler plays the files in the
// order of the samples.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/jobs/outcome.h"

namespace app::jobs {

struct ImportRequest {
    std::string cache;                 // a .pc2 or .mdd file
    std::string folder;                // for the point files, made when missing
    std::optional<std::string> name;   // of the object and the files; the cache's name by default
    std::optional<int32_t> frameRate;  // the document's, above 0: the rate the point files will be filled at
    bool dropFirst = false;            // leave the first sample out (a rest frame some packages write)
    // When given, gets the point files written whole, in order: the write journal keeps only the
    // last sample's, so that it does not grow with the samples.
    std::vector<std::string>* written = nullptr;
};

// The point-file name of sample `index` for a cache named name, numbered as OBJ frames are:
// the name as GateFileName makes it, "_", the index in at least four digits, the point-file suffix.
std::string ImportedFileName(const std::string& name, std::size_t index);

// Imports the cache through the registered export command, with a progress line on a terminal.
// One summary line on out when every sample became a point file, then a line for each part of the
// cache's timing the point files keep only with an option (the --fps to fill with, the
// --start-frame to play back with); problems one line each on err. A warning line on err for timing
// no option keeps, or other point files in the folder.
// Failed unless done whole.
Outcome Import(const ImportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app::jobs
