// `ept fill --all-objects`: what a person does with a folder that `ept convert --all-objects` wrote.
// Fill each mesh object of the scene from the sub-folder of its name, as `ept fill` fills one.
#pragma once

#include <string>
#include <vector>

#include "app/jobs/fill_job.h"
#include "host/host_api.h"

namespace app::jobs {

// What a fill of every object came to: the tracks made, and whether the scene was saved.
struct FilledAll {
    std::vector<FilledTrack> tracks;
    bool saved = false;
};

// FillTrack on every mesh object of document (depth first) that has a folder named as its point
// files are (GateFolderName) in request.cacheFolder, then the document saved as target; the
// request's object and objectName are not looked at. The objects without a folder are one problem,
// a warning when others were filled. No tracks and nothing saved (failures in problems) when no
// object has a folder, any fill is refused, or the save fails.
FilledAll FillAllObjectsAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                                Problems& problems);

}  // namespace app::jobs
