#include "check.h"

#include <sstream>
#include <utility>

#include "app/jobs/check_job.h"
#include "app/jobs/check_report.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "session.h"

namespace scene = app::scene;

namespace ept_python {

CheckOutcome CheckFolder(const CheckRequest& request) {
    CheckOutcome outcome;
    app::jobs::CheckRequest job;
    job.folder = request.folder;
    job.module = Session::ModulePath();
    if (!request.meshFile.empty()) {
        std::string error;
        job.meshScene = app::LoadSceneInput(request.meshFile, error);
        if (!job.meshScene) {
            outcome.error = error;
            return outcome;
        }
        job.meshFile = request.meshFile;
    } else if (request.meshPoints) {
        // The points alone, as a scene of one mesh for the filler to run on.
        job.meshScene = scene::CreateDocument();
        job.meshFile = "the mesh";
        scene::AddObject(job.meshScene, nullptr, EPT_OBJECT_MESH, "check", *request.meshPoints);
    }
    app::cache_check::Report report;
    std::ostringstream err;
    const app::jobs::Outcome code = app::jobs::Check(job, report, err);
    if (job.meshScene) scene::FreeDocument(job.meshScene);
    if (code != app::jobs::Outcome::Done) {
        outcome.error = err.str();  // the command line's lines, which ept.Error words as they stand
        return outcome;
    }
    outcome.json = app::cache_check::RenderJson(report);
    return outcome;
}

}  // namespace ept_python
