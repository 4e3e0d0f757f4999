#include "app/jobs/scene_report_job.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/files/open_file.h"
#include "app/scene/key_order.h"
#include "app/scene/scene.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {

using Json = nlohmann::ordered_json;

// A time as a person and a script read it: seconds, and frames at the document's rate, worked out
// from the time's own parts so that whole frames stay whole. Null for a time with denominator 0.
Json TimeJson(EptTime time, EptDocument* document) {
    Json json;
    // In double the divisions keep their fractions. The product comes before the division: 7/30 s
    // at rate 30 is 210 / 30, exactly 7.
    double numerator = time.numerator, denominator = time.denominator;
    json["frame"] = denominator != 0 ? Json(numerator * scene::FrameRate(document) / denominator) : Json();
    json["seconds"] = denominator != 0 ? Json(numerator / denominator) : Json();
    return json;
}

std::string PluginName(int32_t kind, int32_t id) {
    // Kind and id must both match; a plug-in that is not registered gives an empty name, which
    // PrintObject shows as "unknown type".
    for (const registry::PluginInfo& plugin : registry::Plugins())
        if (plugin.kind == kind && plugin.id == id) return plugin.name;
    return {};
}

// Whether a sequence's folder or a key's file is where it names: playback looks elsewhere, or plays
// nothing, for one that is not.
bool There(const std::filesystem::path& path, bool folder) {
    std::error_code error;
    // The system would look up the name only as far as a NUL in it: such a name names nothing.
    return !path.empty() && !PathHoldsNul(path.native()) &&
           (folder ? std::filesystem::is_directory(path, error)
                   : std::filesystem::is_regular_file(path, error));
}

Json SequenceJson(EptNode* sequence, EptDocument* document) {
    Json json;
    const std::string folder = scene::Parameter(sequence, PathParameter);
    json["folder"] = folder;
    json["found"] = There(folder, true);
    json["start"] = TimeJson(scene::SequenceStart(sequence), document);
    json["end"] = TimeJson(scene::SequenceEnd(sequence), document);
    // In the order the track plays them, as keys are counted everywhere else.
    Json list = Json::array();
    for (EptNode* key : scene::KeysInTimeOrder(sequence)) {
        // A key's file is looked up below the sequence's folder, though an absolute name replaces
        // the folder when the two are joined. A key with no file is not found, without a look at
        // the disk.
        const std::string file = scene::Parameter(key, PathParameter);
        list.push_back({{"time", TimeJson(scene::KeyTime(key), document)},
                        {"file", file},
                        {"found", !file.empty() && There(std::filesystem::path(folder) / file, false)}});
    }
    json["keys"] = std::move(list);
    return json;
}

Json TracksJson(EptObject* object, EptDocument* document) {
    Json tracks = Json::array();
    for (EptNode* track : scene::Tracks(object)) {
        Json sequences = Json::array();
        for (EptNode* sequence : scene::Children(track))
            sequences.push_back(SequenceJson(sequence, document));
        tracks.push_back({{"plugin", track->pluginId},
                          {"name", PluginName(EPT_KIND_TRACK, track->pluginId)},
                          {"sequences", std::move(sequences)}});
    }
    return tracks;
}

Json ObjectJson(EptObject* object, EptDocument* document) {
    Json json;
    json["name"] = object->name;
    json["type"] = object->type;
    json["active"] = scene::ActiveObject(document) == object;
    json["points"] = scene::Points(object).size();
    json["faces"] = scene::Faces(object).size();
    json["tracks"] = TracksJson(object, document);
    Json children = Json::array();
    for (EptObject* child : scene::Children(object)) children.push_back(ObjectJson(child, document));
    json["children"] = std::move(children);
    return json;
}

}  // namespace

nlohmann::ordered_json SceneReport(EptDocument* document) {
    Json json;
    json["file"] = scene::DocumentPath(document);
    json["frameRate"] = scene::FrameRate(document);
    Json objects = Json::array();
    for (EptObject* object : scene::Objects(document)) objects.push_back(ObjectJson(object, document));
    json["objects"] = std::move(objects);
    return json;
}

std::string SceneReportJson(EptDocument* document) {
    // Names come from outside files: bytes that are no UTF-8 show as U+FFFD, as the module sees them.
    return SceneReport(document).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string ObjectTracksJson(EptObject* object, EptDocument* document) {
    return TracksJson(object, document).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app::jobs
