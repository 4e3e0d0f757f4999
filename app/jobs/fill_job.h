// `ept fill`: what a person does to give an object a point-cache track from a folder. Make the
// object active, ask the track filler whether it can run, run it, choose the folder; then tell what
// track it made, since the filler itself reports nothing, not even that it made none.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::jobs {

struct FillRequest {
    std::string scene;                      // names the scene in problems; the document is loaded already
    std::string cacheFolder;                // answers the folder chooser, made absolute first
    std::optional<std::string> objectName;  // the first object of that name, depth first
    bool force = false;                     // fill even when the folder will not play as it should
    std::optional<int32_t> frameRate = {};  // set first, so that the keys land at this rate; above 0
    EptObject* object = nullptr;            // this object rather than one found by objectName
};

struct FilledTrack {
    EptObject* object = nullptr;
    std::string objectName;
    std::size_t keys = 0;
    double firstFrame = 0;  // the sequence's start and end, in frames at the document's rate
    double lastFrame = 0;
    std::string folder;                // as the sequence holds it
    std::size_t pointCacheTracks = 0;  // of the object, the new one counted
};

// The request's own check, before anything is loaded: a frame rate of 0 or below, a folder given for
// the scene and a file for the folder (the wrong way round) are bad requests.
bool CheckFillRequest(const FillRequest& request, Problems& problems);

// Runs the registered track filler on the object the request names (default: the first mesh
// object, depth first), which it makes active. The new track, or none after a failure in problems
// when there is no such object, the filler cannot run on it, the folder is none, or the filler made
// no track (a folder without point files) or one without keys; a bad request when CheckFillRequest
// refuses it. Unless forced, also none when what
// `ept check` finds in the folder against the object's mesh changes what plays (files out of order,
// of another count than the mesh, short or unreadable ...): one failure a kind of finding, naming its
// first file and counting the others alike, and one that nothing was filled. A refused track is
// taken off again.
std::optional<FilledTrack> FillTrack(EptDocument* document, const FillRequest& request, Problems& problems);

// What a fill and save came to: the track, when one was made, and whether the scene was saved.
struct FilledAndSaved {
    std::optional<FilledTrack> track;
    bool saved = false;
};

// FillTrack, then the document saved as target (a failure in problems when it cannot be).
FilledAndSaved FillAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                           Problems& problems);

// Whether the document may be saved as target, which is neither a key's point file nor the scene
// file it was loaded from, unless that is a saved scene (see SaveInputs); else false after its
// failure in problems.
bool SavesOverNoInput(EptDocument* document, const std::string& sceneFile, const std::string& target,
                      Problems& problems);

// The object's tracks of the point-cache type.
std::size_t PointCacheTracks(EptObject* object);

}  // namespace app::jobs
