#include "python/src/check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "hostapp/animation.h"
#include "hostapp/cache_check.h"
#include "hostapp/cache_check_render.h"
#include "hostapp/choosers.h"
#include "hostapp/fill_job.h"
#include "hostapp/folders.h"
#include "hostapp/registry.h"
#include "hostapp/scene.h"
#include "hostapp/scene_input.h"
#include "python/src/session.h"

namespace scene = hostapp::scene;

namespace ept_python {
namespace {

constexpr int32_t PathParameter = 1000;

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
        return hostapp::animation::Seconds(scene::KeyTime(a)) < hostapp::animation::Seconds(scene::KeyTime(b));
    });
    std::vector<std::string> order;
    for (EptNode* key : keys) order.push_back(scene::Parameter(key, PathParameter));
    return order;
}

}  // namespace

CheckOutcome CheckFolder(const CheckRequest& request) {
    CheckOutcome outcome;
    // A chooser answers a full path, as a real one does.
    std::error_code ignored;
    const std::string folder = std::filesystem::absolute(request.folder, ignored).lexically_normal().string();
    std::vector<hostapp::FolderEntry> entries;
    if (!hostapp::ListFolder(folder, entries)) {
        outcome.error = request.folder + ": cannot be listed as a folder";
        return outcome;
    }
    EptDocument* document = nullptr;
    EptObject* mesh = nullptr;
    std::optional<int32_t> meshPoints;
    if (!request.meshFile.empty()) {
        std::string error;
        document = hostapp::LoadSceneInput(request.meshFile, error);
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
    hostapp::choosers::QueueAnswer(folder);
    const bool ran = hostapp::registry::RunCommand(hostapp::jobs::TrackFillerCommand, document).has_value();
    const std::vector<std::string> order = PlayOrder(mesh, tracksBefore);
    scene::FreeDocument(document);

    hostapp::cache_check::Report report;
    std::string error;
    if (!ran) {
        outcome.error = Session::ModulePath() + ": the module has no track filler (command " +
                        std::to_string(hostapp::jobs::TrackFillerCommand) + ")";
    } else if (!hostapp::cache_check::Analyze(folder, order, meshPoints, report, error)) {
        outcome.error = request.folder + ": " + error;
    } else {
        outcome.json = hostapp::cache_check::RenderJson(report);
    }
    return outcome;
}

}  // namespace ept_python
