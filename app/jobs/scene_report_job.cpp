#include "app/jobs/scene_report_job.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/files/open_file.h"
#include "app/files/shown_name.h"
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
    double numerator = time.numerator, denominator = time.denominator;
    json["frame"] = denominator != 0 ? Json(numerator * scene::FrameRate(document) / denominator) : Json();
    json["seconds"] = denominator != 0 ? Json(numerator / denominator) : Json();
    return json;
}

std::string PluginName(int32_t kind, int32_t id) {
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

Json SceneJson(EptDocument* document) {
    Json json;
    json["file"] = scene::DocumentPath(document);
    json["frameRate"] = scene::FrameRate(document);
    Json objects = Json::array();
    for (EptObject* object : scene::Objects(document)) objects.push_back(ObjectJson(object, document));
    json["objects"] = std::move(objects);
    return json;
}

// ---- The same for people ------------------------------------------------------------------------

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string trimmed = text;
    trimmed.erase(trimmed.find_last_not_of('0') + 1);
    if (trimmed.back() == '.') trimmed.pop_back();
    return trimmed == "-0" ? "0" : trimmed;
}

std::string TimeText(const Json& time) {
    if (time["seconds"].is_null()) return "no time";
    return "frame " + Number(time["frame"].get<double>()) + " (" + Number(time["seconds"].get<double>()) +
           " s)";
}

std::string TypeText(int32_t type) {
    switch (type) {
        case EPT_OBJECT_MESH: return "mesh";
        case EPT_OBJECT_GROUP: return "group";
        default: return "type " + std::to_string(type);
    }
}

std::string Plural(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

void PrintObject(std::ostream& out, const Json& object, const std::string& indent) {
    std::string name = object["name"].get<std::string>();
    out << indent << (name.empty() ? "(unnamed)" : Quoted(name)) << " ("
        << TypeText(object["type"].get<int32_t>())
        << "): " << Plural(object["points"].get<std::size_t>(), "point") << ", "
        << Plural(object["faces"].get<std::size_t>(), "face")
        << (object["active"].get<bool>() ? ", active" : "") << "\n";
    std::size_t trackIndex = 0;
    for (const Json& track : object["tracks"]) {
        std::string trackName = track["name"].get<std::string>();
        out << indent << "  track " << trackIndex++ << ": "
            << (trackName.empty() ? "unknown type" : trackName) << " (plug-in "
            << track["plugin"].get<int32_t>() << "), " << Plural(track["sequences"].size(), "sequence")
            << "\n";
        std::size_t sequenceIndex = 0;
        for (const Json& sequence : track["sequences"]) {
            std::string folder = sequence["folder"].get<std::string>();
            const bool folderThere = sequence["found"].get<bool>();
            out << indent << "    sequence " << sequenceIndex++ << ": folder "
                << (folder.empty() ? "(none)" : ShownName(folder))
                << (folder.empty() || folderThere ? "" : " (not there)") << ", "
                << TimeText(sequence["start"]) << " to " << TimeText(sequence["end"]) << ", "
                << Plural(sequence["keys"].size(), "key") << "\n";
            std::size_t keyIndex = 0;
            for (const Json& key : sequence["keys"]) {
                std::string file = key["file"].get<std::string>();
                out << indent << "      key " << keyIndex++ << ": " << TimeText(key["time"]) << ", "
                    << (file.empty() ? "(no file)" : ShownName(file))
                    << (file.empty() || !folderThere || key["found"].get<bool>() ? "" : " (not there)")
                    << "\n";
            }
        }
    }
    for (const Json& child : object["children"]) PrintObject(out, child, indent + "  ");
}

void PrintScene(std::ostream& out, const Json& json) {
    out << ShownName(json["file"].get<std::string>()) << ": " << json["frameRate"].get<int32_t>()
        << " frames a second, " << Plural(json["objects"].size(), "top-level object") << "\n";
    for (const Json& object : json["objects"]) PrintObject(out, object, "");
}

}  // namespace

Outcome ReportScene(EptDocument* document, bool json, std::ostream& out) {
    const Json report = SceneJson(document);
    // Names come from outside files: bytes that are no UTF-8 show as U+FFFD, as the module sees them.
    if (json)
        out << report.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    else
        PrintScene(out, report);
    return Outcome::Done;
}

std::string ObjectTracksJson(EptObject* object, EptDocument* document) {
    return TracksJson(object, document).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app::jobs
