#include "check.h"

#include "app/jobs/check_job.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/words/check_report.h"
#include "session.h"

namespace scene = app::scene;

namespace ept_python {

std::optional<std::string> CheckFolder(const CheckRequest& request, app::Problems& problems) {
    app::jobs::CheckRequest job;
    job.folder = request.folder;
    job.module = Session::ModulePath();
    if (!app::jobs::CheckCheckRequest(job, problems)) return std::nullopt;
    if (!request.meshFile.empty()) {
        std::string error;
        job.meshScene = app::LoadSceneInput(request.meshFile, error);
        if (!job.meshScene) {
            problems.Add(
                app::Problem(app::ProblemKind::SceneNotLoaded, app::Weight::Failure, request.meshFile)
                    .Because(error));
            return std::nullopt;
        }
        job.meshFile = request.meshFile;
    } else if (request.meshPoints) {
        // The points alone, as a scene of one mesh for the filler to run on.
        job.meshScene = scene::CreateDocument();
        job.meshFile = "the mesh";
        scene::AddObject(job.meshScene, nullptr, EPT_OBJECT_MESH, "check", *request.meshPoints);
    }
    const std::optional<app::cache_check::Report> report = app::jobs::Check(job, problems);
    if (job.meshScene) scene::FreeDocument(job.meshScene);
    if (!report) return std::nullopt;
    return app::words::RenderJson(*report, app::words::FrontEnd::Python);
}

}  // namespace ept_python
