// `ept check`: what a folder of point files will play like, before anyone plays it. The order of the
// files and the frames they land on come from the module's own track filler, run on a scene of the
// host's as a person would run it: a mesh made active, the command run, its chooser answered.
#pragma once

#include <ostream>
#include <string>
#include <vector>
#include "app/jobs/cache_check.h"
#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

struct CheckRequest {
    std::string folder;  // as given, for the lines; the chooser gets it made absolute
    EptDocument* meshScene =
        nullptr;                // its first mesh is the one the files are for; none: a mesh of one point
    std::string meshFile;       // meshScene's file, for the lines
    std::string module;         // the module's file, for the lines
    EptObject* mesh = nullptr;  // this mesh of meshScene rather than its first
};

// The sub-folders of folder that hold point files, in name order, when folder holds none itself:
// a folder of object folders, as `ept convert --all-objects` writes them. Empty otherwise.
std::vector<std::string> ObjectFolders(const std::string& folder);

// The mesh of document whose folder is objectFolder's last component, as `ept fill --all-objects`
// pairs them; null when none.
EptObject* MeshOfFolder(EptDocument* document, const std::string& documentFile,
                        const std::string& objectFolder);

// The files the keys of track's first sequence, the one that plays, name in the one key order.
std::vector<std::string> TrackPlayOrder(EptNode* track);

// Runs the registered track filler on the folder and analyses what it made into report. Done with
// the report made, else Failed after one line on err: a folder that cannot be listed, a mesh scene
// without a mesh, a module without a track filler. The mesh scene gets the filler's track.
Outcome Check(const CheckRequest& request, cache_check::Report& report, std::ostream& err);

}  // namespace app::jobs
