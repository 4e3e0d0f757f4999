#include "check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/files/absolute_path.h"
#include "app/formats/module_contract.h"
#include "app/jobs/check_job.h"
#include "app/jobs/check_report.h"
#include "app/jobs/fill_job.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/services/choosers.h"
#include "app/services/folders.h"
#include "app/services/registry.h"
#include "session.h"

namespace scene = app::scene;

namespace ept_python {
namespace {

EptObject* FirstMesh(const std::vector<EptObject*>& objects) {
    for (EptObject* object : objects) {
        if (object->type == EPT_OBJECT_MESH) return object;
        if (EptObject* inside = FirstMesh(scene::Children(object))) return inside;
    }
    return nullptr;
}

// The files named by the keys of the object's newest track, in time order: the order they play in.
std::vector<std::string> PlayOrder(EptObject* object, std::size_t tracksBefore) {
    const std::vector<EptNode*>& tracks = scene::Tracks(object);
    if (tracks.size() <= tracksBefore) return {};
    std::vector<EptNode*> keys;
    for (EptNode* sequence : scene::Children(tracks.back())) {
        const std::vector<EptNode*>& sequenceKeys = scene::Children(sequence);
        keys.insert(keys.end(), sequenceKeys.begin(), sequenceKeys.end());
    }
    std::stable_sort(keys.begin(), keys.end(), [](EptNode* a, EptNode* b) {
        return app::animation::Seconds(scene::KeyTime(a)) < app::animation::Seconds(scene::KeyTime(b));
    });
    std::vector<std::string> order;
    for (EptNode* key : keys) order.push_back(scene::Parameter(key, app::PathParameter));
    return order;
}

}  // namespace

CheckOutcome CheckFolder(const CheckRequest& request) {
    CheckOutcome outcome;
    // A chooser answers a full path, as a real one does.
    const std::string folder = app::AbsolutePath(request.folder);
    std::vector<app::FolderEntry> entries;
    if (!app::ListFolder(folder, entries)) {
        outcome.error = request.folder + ": cannot be listed as a folder";
        return outcome;
    }
    EptDocument* document = nullptr;
    EptObject* mesh = nullptr;
    std::optional<int32_t> meshPoints;
    if (!request.meshFile.empty()) {
        std::string error;
        document = app::LoadSceneInput(request.meshFile, error);
        if (!document) {
            outcome.error = error;
            return outcome;
        }
        mesh = FirstMesh(scene::Objects(document));
        if (!mesh) {
            outcome.error = request.meshFile + ": holds no mesh object";
            scene::FreeDocument(document);
            return outcome;
        }
        meshPoints = static_cast<int32_t>(scene::Points(mesh).size());
    } else {
        document = scene::CreateDocument();
        std::vector<EptPoint> points = request.meshPoints.value_or(std::vector<EptPoint>{{0.0f, 0.0f, 0.0f}});
        if (request.meshPoints) meshPoints = static_cast<int32_t>(points.size());
        mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "check", std::move(points));
    }
    scene::SetActiveObject(document, mesh);
    const std::size_t tracksBefore = scene::Tracks(mesh).size();
    app::choosers::QueueAnswer(folder);
    const bool ran = app::registry::RunCommand(app::TrackFillerCommandId, document).has_value();
    const std::vector<std::string> order = PlayOrder(mesh, tracksBefore);
    scene::FreeDocument(document);

    app::cache_check::Report report;
    std::string error;
    if (!ran) {
        outcome.error = Session::ModulePath() + ": the module has no track filler (command " +
                        std::to_string(app::TrackFillerCommandId) + ")";
    } else if (!app::cache_check::Analyze(folder, order, meshPoints, report, error)) {
        outcome.error = request.folder + ": " + error;
    } else {
        outcome.json = app::cache_check::RenderJson(report);
    }
    return outcome;
}

}  // namespace ept_python
