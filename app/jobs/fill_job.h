// `ept fill`: what a person does to give an object a point-cache track from a folder. Make the
// object active, ask the track filler whether it can run, run it, choose the folder; then tell what
// track it made, since the filler itself reports nothing, not even that it made none.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

struct FillRequest {
    std::string scene;                      // for the lines; the document is loaded already
    std::string cacheFolder;                // answers the folder chooser, made absolute first
    std::optional<std::string> objectName;  // the first object of that name, depth first
    bool force = false;                     // fill even when the folder will not play as it should
    std::optional<int32_t> frameRate = {};  // set first, so that the keys land at this rate; above 0
    EptObject* object = nullptr;            // this object rather than one found by objectName
};

struct FilledTrack {
    EptObject* object = nullptr;
    std::size_t keys = 0;
    double firstFrame = 0;  // the sequence's start and end, in frames at the document's rate
    double lastFrame = 0;
    std::string folder;                // as the sequence holds it
    std::size_t pointCacheTracks = 0;  // of the object, the new one counted
};

// Runs the registered track filler on the object the request names (default: the first mesh
// object, depth first), which it makes active. True with the new track described in made; false
// after one line on err when there is no such object, the filler cannot run on it, the folder is
// none, or the filler made no track (a folder without point files) or one without keys. Unless
// forced, also false after one line per finding of `ept check` on the folder against the object's
// mesh that changes what plays (files out of order, of another count than the mesh, short or
// unreadable ...) and a last line saying nothing was filled. A refused track is taken off again.
bool FillTrack(EptDocument* document, const FillRequest& request, FilledTrack& made, std::ostream& err);

// "Flag: point-cache track from /cache: 24 keys, frames 0 to 23; the object has 1 point-cache track".
void PrintFilledTrack(std::ostream& out, const FilledTrack& made);

// FillTrack, its line on out, then the document saved as target. Failed after one line on err when
// the fill or the save fails.
Outcome FillAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                    std::ostream& out, std::ostream& err);

// Whether the document may be saved as target, which is neither a key's point file nor the scene
// file it was loaded from, unless that is a saved scene (see SaveInputs); else false after one line
// on err.
bool SavesOverNoInput(EptDocument* document, const std::string& sceneFile, const std::string& target,
                      std::ostream& err);

// The object's tracks of the point-cache type.
std::size_t PointCacheTracks(EptObject* object);

}  // namespace app::jobs
