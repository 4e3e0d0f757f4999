// `ept fill --all-objects`: what a person does with a folder that `ept convert --all-objects` wrote.
// Fill each mesh object of the scene from the sub-folder of its name, as `ept fill` fills one.
#pragma once

#include <ostream>
#include <string>

#include "app/jobs/fill_job.h"
#include "app/jobs/outcome.h"
#include "host/host_api.h"

namespace app::jobs {

// FillTrack on every mesh object of document (depth first) that has a folder named as its point
// files are (GateFolderName) in request.cacheFolder, then the document saved as target; the
// request's object and objectName are not looked at. One line per object filled on out; one line
// on err naming the objects without a folder. Failed, nothing saved, when no object has a folder or
// any fill is refused (its lines on err), or the save fails.
Outcome FillAllObjectsAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                              std::ostream& out, std::ostream& err);

}  // namespace app::jobs
