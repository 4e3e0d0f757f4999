// `ept check`: what a folder of point files will play like, before anyone plays it. The order of the
// files and the frames they land on come from the module's own track filler, run on a scene of the
// host's as a person would run it: a mesh made active, the command run, its chooser answered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/playback/cache_check.h"
#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::jobs {

struct CheckRequest {
    std::string folder;  // as given, naming it in problems; the chooser gets it made absolute
    // Its first mesh is the one the files are for; none: a mesh of one point.
    EptDocument* meshScene = nullptr;
    std::string meshFile;       // meshScene's file, naming it in problems
    std::string module;         // the module's file, naming it in problems
    EptObject* mesh = nullptr;  // this mesh of meshScene rather than its first
};

// The sub-folders of folder that hold point files, in name order, when folder holds none itself:
// a folder of object folders, as `ept convert --all-objects` writes them. Empty otherwise.
std::vector<std::string> ObjectFolders(const std::string& folder);

// The mesh of document whose folder is objectFolder's last component, as `ept fill --all-objects`
// pairs them; null when none.
EptObject* MeshOfFolder(EptDocument* document, const std::string& documentFile,
                        const std::string& objectFolder);

// The request's own check, before the module is asked: a folder of OBJ files and no point files is
// a bad request (the conversion is the step before).
bool CheckCheckRequest(const CheckRequest& request, Problems& problems);

// The files the keys of track's first sequence, the one that plays, name in the one key order.
std::vector<std::string> TrackPlayOrder(EptNode* track);

// Runs the registered track filler on the folder and analyses what it made: the report, or none
// after a failure in problems (a folder that cannot be listed, a mesh scene without a mesh, a module
// without a track filler, a bad request). The mesh scene gets the filler's track.
std::optional<cache_check::Report> Check(const CheckRequest& request, Problems& problems);

}  // namespace app::jobs
