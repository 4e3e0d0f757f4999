/*
 * Runs the folder check with the session's module and renders its report as JSON in Python's
 * terms. The request is checked before any mesh is loaded, and each step that fails ends the call
 * without a report. A mesh file wins over mesh points when both are given.
 */
#include "check.h"

#include "app/jobs/check_job.h"
#include "app/scene/owned_document.h"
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
    scene::OwnedDocument meshScene;
    if (!request.meshFile.empty()) {
        meshScene = app::LoadSceneInput(request.meshFile, problems);
        if (!meshScene) return std::nullopt;
        job.meshFile = request.meshFile;
    } else if (request.meshPoints) {
        // The points alone, as a scene of one mesh for the filler to run on.
        meshScene.reset(scene::CreateDocument());
        job.meshFile = "the mesh";
        scene::AddObject(meshScene.get(), nullptr, EPT_OBJECT_MESH, "check", *request.meshPoints);
    }
    // The job only borrows the scene, so meshScene must outlive the Check call; without a mesh
    // this is null.
    job.meshScene = meshScene.get();
    const std::optional<app::cache_check::Report> report = app::jobs::Check(job, problems);
    if (!report) return std::nullopt;
    return app::words::RenderJson(*report, app::words::FrontEnd::Python);
}

}  // namespace ept_python
