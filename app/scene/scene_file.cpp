#include "app/scene/scene_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/files/file_contents.h"
#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"
#include "app/formats/base64.h"
#include "app/formats/byte_order.h"
#include "app/formats/utf8.h"
#include "app/scene/scene.h"

namespace app {
namespace {

using Json = nlohmann::json;
// Written in the order a person reads it: what the file is first, the objects last.
using OrderedJson = nlohmann::ordered_json;

// Why a file is no loadable scene, or a document no savable one; caught where the file is named.
struct SceneFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Points: base64 of the little-endian float32 array, so every bit pattern comes back ------------

static_assert(sizeof(EptPoint) == 12);

std::string PointBytes(const std::vector<EptPoint>& points) {
    return PackedBytes(reinterpret_cast<const float*>(points.data()), points.size() * 3, ByteOrder::Little);
}

static_assert(sizeof(TextureCoordinate) == 12);

std::string TextureBytes(const std::vector<TextureCoordinate>& coordinates) {
    return PackedBytes(reinterpret_cast<const float*>(coordinates.data()), coordinates.size() * 3,
                       ByteOrder::Little);
}

float FloatAt(std::string_view bytes, std::size_t offset) {
    return LoadFloat(reinterpret_cast<const unsigned char*>(bytes.data()) + offset, ByteOrder::Little);
}

// ---- Texts: UTF-8 where they are, else their bytes kept whole ----------------------------------

// A name or parameter that is no UTF-8 (a folder named in another encoding) still has to come back
// byte for byte, or the scene would lose its cache: such a text is saved as {"bytes": base64}.
OrderedJson TextJson(const std::string& text) {
    if (utf8::IsValid(text)) return text;
    return OrderedJson{{"bytes", Base64(text)}};
}

// ---- Saving -------------------------------------------------------------------------------------

OrderedJson TimeJson(EptTime time) {
    if (!std::isfinite(time.numerator) || !std::isfinite(time.denominator))
        throw SceneFileError("a node's time is not a finite number");
    return OrderedJson::array({time.numerator, time.denominator});
}

OrderedJson NodeJson(EptNode* node) {
    OrderedJson json;
    json["plugin"] = node->pluginId;
    if (node->kind == EPT_KIND_KEY) json["time"] = TimeJson(scene::KeyTime(node));
    if (node->kind == EPT_KIND_SEQUENCE) {
        json["start"] = TimeJson(scene::SequenceStart(node));
        json["end"] = TimeJson(scene::SequenceEnd(node));
        json["insertFlags"] = node->insertFlags;
    }
    if (node->parameters) {
        OrderedJson parameters = OrderedJson::object();
        for (const auto& [id, text] : node->parameters->texts)
            parameters[std::to_string(id)] = TextJson(text);
        json["parameters"] = std::move(parameters);
    }
    if (node->kind != EPT_KIND_KEY) {
        OrderedJson children = OrderedJson::array();
        for (EptNode* child : scene::Children(node)) children.push_back(NodeJson(child));
        json[node->kind == EPT_KIND_TRACK ? "sequences" : "keys"] = std::move(children);
    }
    return json;
}

OrderedJson FaceJson(const scene::Face& face) {
    if (!face.local) return OrderedJson{{"documentCorners", face.corners}};
    if (!face.textureCorners.empty())
        return OrderedJson{{"corners", face.corners}, {"textureCorners", face.textureCorners}};
    return face.corners;
}

OrderedJson ObjectJson(EptObject* object) {
    OrderedJson json;
    json["name"] = TextJson(object->name);
    json["type"] = object->type;
    json["pointCount"] = scene::Points(object).size();
    json["points"] = Base64(PointBytes(scene::Points(object)));
    OrderedJson faces = OrderedJson::array();
    for (const scene::Face& face : scene::Faces(object)) faces.push_back(FaceJson(face));
    json["faces"] = std::move(faces);
    // Only for a mesh that has them, so that scenes without stay as they were.
    if (!scene::TextureCoordinates(object).empty()) {
        json["textureCoordinateCount"] = scene::TextureCoordinates(object).size();
        json["textureCoordinates"] = Base64(TextureBytes(scene::TextureCoordinates(object)));
    }
    OrderedJson tracks = OrderedJson::array();
    for (EptNode* track : scene::Tracks(object)) tracks.push_back(NodeJson(track));
    json["tracks"] = std::move(tracks);
    OrderedJson children = OrderedJson::array();
    for (EptObject* child : scene::Children(object)) children.push_back(ObjectJson(child));
    json["children"] = std::move(children);
    return json;
}

OrderedJson DocumentJson(EptDocument* document) {
    OrderedJson json;
    json["format"] = std::string(SceneFileFormat);
    json["version"] = SceneFileVersion;
    json["frameRate"] = scene::FrameRate(document);
    // The active object is numbered in the file by its place among all objects, depth first.
    std::vector<EptObject*> all = scene::AllObjects(document);
    auto active = std::find(all.begin(), all.end(), scene::ActiveObject(document));
    json["activeObject"] = active == all.end() ? OrderedJson() : OrderedJson(active - all.begin());
    OrderedJson objects = OrderedJson::array();
    for (EptObject* object : scene::Objects(document)) objects.push_back(ObjectJson(object));
    json["objects"] = std::move(objects);
    return json;
}

// ---- Loading ------------------------------------------------------------------------------------

// Reads members of the parsed file; `where` names the part for the error line, as a JSON path.
const Json& Member(const Json& object, const char* name, const std::string& where) {
    if (!object.is_object()) throw SceneFileError(where + ": not a JSON object");
    auto found = object.find(name);
    if (found == object.end()) throw SceneFileError(where + ": \"" + name + "\" is missing");
    return *found;
}

const Json& Array(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if (!value.is_array()) throw SceneFileError(where + "." + name + ": not a list");
    return value;
}

int32_t Int32(const Json& value, const std::string& where) {
    if (value.is_number_unsigned() && value.get<uint64_t>() <= INT32_MAX)
        return static_cast<int32_t>(value.get<uint64_t>());
    if (value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() >= INT32_MIN &&
        value.get<int64_t>() <= INT32_MAX)
        return static_cast<int32_t>(value.get<int64_t>());
    throw SceneFileError(where + ": not a 32-bit whole number");
}

int32_t Int32Member(const Json& object, const char* name, const std::string& where) {
    return Int32(Member(object, name, where), where + "." + name);
}

const std::string& StringMember(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if (!value.is_string()) throw SceneFileError(where + "." + name + ": not a text");
    return value.get_ref<const std::string&>();
}

std::string Text(const Json& value, const std::string& where) {
    if (value.is_string()) return value.get<std::string>();
    std::string bytes;
    auto found = value.is_object() ? value.find("bytes") : value.end();
    if (value.is_object() && value.size() == 1 && found != value.end() && found->is_string() &&
        DecodeBase64(found->get_ref<const std::string&>(), bytes))
        return bytes;
    throw SceneFileError(where + ": not a text");
}

EptTime TimeMember(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    auto isFloat = [](const Json& part) {
        return part.is_number() && std::abs(part.get<double>()) <= std::numeric_limits<float>::max();
    };
    if (!value.is_array() || value.size() != 2 || !isFloat(value[0]) || !isFloat(value[1]))
        throw SceneFileError(where + "." + name + ": not a time [numerator, denominator]");
    float numerator = static_cast<float>(value[0].get<double>());
    float denominator = static_cast<float>(value[1].get<double>());
    if (denominator == 0) throw SceneFileError(where + "." + name + ": a time over the denominator 0");
    // One form for each time: the sign on the numerator, so that times compare as their parts do.
    if (denominator < 0) {
        numerator = numerator == 0 ? 0.0f : -numerator;
        denominator = -denominator;
    }
    return {numerator, denominator};
}

std::string Indexed(const std::string& where, const char* list, std::size_t index) {
    return where + "." + list + "[" + std::to_string(index) + "]";
}

// Frees a node that is not (yet) in the scene's tree; inserted nodes belong to their parents.
struct LooseNode {
    EptNode* node;
    ~LooseNode() { scene::FreeLooseNode(node); }
};

constexpr int MaxObjectDepth = 1000;

class SceneBuilder {
public:
    explicit SceneBuilder(EptDocument* document) : document_(document) {}

    void Document(const Json& json) {
        if (!scene::SetFrameRate(document_, Int32Member(json, "frameRate", "scene")))
            throw SceneFileError("scene.frameRate: not above 0");
        const Json& objects = Array(json, "objects", "scene");
        for (std::size_t i = 0; i < objects.size(); ++i)
            Object(objects[i], nullptr, Indexed("scene", "objects", i));
        CheckDocumentCorners();

        const Json& active = Member(json, "activeObject", "scene");
        if (active.is_null()) return;
        int32_t index = Int32(active, "scene.activeObject");
        if (index < 0 || static_cast<std::size_t>(index) >= objects_.size())
            throw SceneFileError("scene.activeObject: no object " + std::to_string(index));
        scene::SetActiveObject(document_, objects_[index]);
    }

private:
    void Object(const Json& json, EptObject* parent, const std::string& where, int depth = 1) {
        // Each level costs the host's recursive walks some stack; no real scene comes near this.
        if (depth > MaxObjectDepth)
            throw SceneFileError(where + ": objects nested deeper than " + std::to_string(MaxObjectDepth) +
                                 " levels");
        int32_t type = Int32Member(json, "type", where);
        std::string name = Text(Member(json, "name", where), where + ".name");
        int32_t pointCount = Int32Member(json, "pointCount", where);
        std::string bytes;
        if (pointCount < 0 || !DecodeBase64(StringMember(json, "points", where), bytes) ||
            bytes.size() != static_cast<std::size_t>(pointCount) * 12)
            throw SceneFileError(where + ".points: not the base64 of " + std::to_string(pointCount) +
                                 " points of three little-endian 32-bit floats");
        std::vector<EptPoint> points(static_cast<std::size_t>(pointCount));
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {FloatAt(bytes, 12 * i), FloatAt(bytes, 12 * i + 4), FloatAt(bytes, 12 * i + 8)};

        EptObject* object = scene::AddObject(document_, parent, type, name, std::move(points));
        objects_.push_back(object);
        documentPoints_ += pointCount;

        if (json.contains("textureCoordinateCount")) {
            const int32_t count = Int32Member(json, "textureCoordinateCount", where);
            if (count < 0 || !DecodeBase64(StringMember(json, "textureCoordinates", where), bytes) ||
                bytes.size() != static_cast<std::size_t>(count) * 12)
                throw SceneFileError(where + ".textureCoordinates: not the base64 of " +
                                     std::to_string(count) +
                                     " texture coordinates of three little-endian 32-bit floats");
            std::vector<TextureCoordinate>& coordinates = scene::TextureCoordinates(object);
            coordinates.resize(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < coordinates.size(); ++i)
                coordinates[i] = {FloatAt(bytes, 12 * i), FloatAt(bytes, 12 * i + 4),
                                  FloatAt(bytes, 12 * i + 8)};
        }
        const Json& faces = Array(json, "faces", where);
        for (std::size_t i = 0; i < faces.size(); ++i)
            scene::Faces(object).push_back(Face(faces[i], object, Indexed(where, "faces", i)));
        const Json& tracks = Array(json, "tracks", where);
        for (std::size_t i = 0; i < tracks.size(); ++i) Track(tracks[i], object, Indexed(where, "tracks", i));
        const Json& children = Array(json, "children", where);
        for (std::size_t i = 0; i < children.size(); ++i)
            Object(children[i], object, Indexed(where, "children", i), depth + 1);
    }

    scene::Face Face(const Json& json, EptObject* object, const std::string& where) {
        scene::Face face;
        const bool textured = json.is_object() && json.contains("textureCorners");
        face.local = json.is_array() || textured;
        const Json& corners =
            json.is_array() ? json : Array(json, textured ? "corners" : "documentCorners", where);
        if (corners.empty()) throw SceneFileError(where + ": a face without corners");
        for (std::size_t i = 0; i < corners.size(); ++i) {
            int32_t corner = Int32(corners[i], where + "[" + std::to_string(i) + "]");
            if (corner < 0 ||
                (face.local && static_cast<std::size_t>(corner) >= scene::Points(object).size()))
                throw SceneFileError(where + ": no point " + std::to_string(corner));
            face.corners.push_back(corner);
        }
        if (!face.local)
            documentFaces_.push_back({*std::max_element(face.corners.begin(), face.corners.end()), where});
        if (textured) {
            const Json& textures = Array(json, "textureCorners", where);
            if (textures.size() != corners.size())
                throw SceneFileError(where + ".textureCorners: " + std::to_string(textures.size()) + " for " +
                                     std::to_string(corners.size()) + " corners");
            const std::size_t count = scene::TextureCoordinates(object).size();
            for (std::size_t i = 0; i < textures.size(); ++i) {
                const int32_t texture =
                    Int32(textures[i], where + ".textureCorners[" + std::to_string(i) + "]");
                if (texture < 0 || static_cast<std::size_t>(texture) >= count)
                    throw SceneFileError(where + ": no texture coordinate " + std::to_string(texture));
                face.textureCorners.push_back(texture);
            }
        }
        return face;
    }

    // Document-wide corners can name points of objects read later, so they are checked at the end.
    void CheckDocumentCorners() const {
        for (const auto& [highest, where] : documentFaces_)
            if (highest >= documentPoints_)
                throw SceneFileError(where + ": no point " + std::to_string(highest) + " in the scene");
    }

    // A node of the registered type, made as a host makes one: allocator, then initialisation.
    static EptNode* NewNode(int32_t kind, const Json& json, const std::string& where) {
        int32_t pluginId = Int32Member(json, "plugin", where);
        const char* kindWord = scene::KindWord(kind);
        if (!scene::NodeType(kind, pluginId))
            throw SceneFileError(where + ": no plug-in registered a " + std::string(kindWord) +
                                 " type with id " + std::to_string(pluginId));
        EptNode* node = scene::CreateNode(kind, pluginId);
        if (!node)
            throw SceneFileError(where + ": the " + std::string(kindWord) + " type " +
                                 std::to_string(pluginId) + " made no node");
        return node;
    }

    // After the initialisation, which may have set parameters of its own: the saved ones stand.
    static void RestoreParameters(EptNode* node, const Json& json, const std::string& where) {
        auto found = json.find("parameters");
        if (found == json.end()) return;
        if (!found->is_object()) throw SceneFileError(where + ".parameters: not a JSON object");
        if (!node->parameters) throw SceneFileError(where + ": parameters for a node type that keeps none");
        std::map<int32_t, std::string> texts;
        for (const auto& [id, text] : found->items()) {
            std::size_t used = 0;
            int32_t number = 0;
            try {
                number = std::stoi(id, &used);
            } catch (const std::logic_error&) {
            }
            if (used == 0 || used != id.size() || std::to_string(number) != id)
                throw SceneFileError(where + ".parameters: \"" + id + "\" is no parameter id");
            texts[number] = Text(text, where + ".parameters." + id);
        }
        node->parameters->texts = std::move(texts);
    }

    static void Inserted(bool answer, const std::string& where) {
        if (!answer) throw SceneFileError(where + ": the host could not insert it");
    }

    void Track(const Json& json, EptObject* object, const std::string& where) {
        LooseNode track{NewNode(EPT_KIND_TRACK, json, where)};
        RestoreParameters(track.node, json, where);
        const Json& sequences = Array(json, "sequences", where);
        for (std::size_t i = 0; i < sequences.size(); ++i)
            Sequence(sequences[i], track.node, Indexed(where, "sequences", i));
        Inserted(scene::InsertTrack(object, track.node), where);
    }

    void Sequence(const Json& json, EptNode* track, const std::string& where) {
        LooseNode sequence{NewNode(EPT_KIND_SEQUENCE, json, where)};
        RestoreParameters(sequence.node, json, where);
        scene::SetSequenceStart(sequence.node, TimeMember(json, "start", where));
        scene::SetSequenceEnd(sequence.node, TimeMember(json, "end", where));
        int32_t flags = Int32Member(json, "insertFlags", where);
        const Json& keys = Array(json, "keys", where);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::string keyWhere = Indexed(where, "keys", i);
            LooseNode key{NewNode(EPT_KIND_KEY, keys[i], keyWhere)};
            RestoreParameters(key.node, keys[i], keyWhere);
            scene::SetKeyTime(key.node, TimeMember(keys[i], "time", keyWhere));
            Inserted(scene::InsertKey(sequence.node, key.node), keyWhere);
        }
        Inserted(scene::InsertSequence(track, sequence.node, flags), where);
    }

    EptDocument* document_;
    std::vector<EptObject*> objects_;  // in file order, as the active object is numbered
    int64_t documentPoints_ = 0;
    std::vector<std::pair<int32_t, std::string>> documentFaces_;  // highest corner, where
};

Json ParseScene(const std::string& contents) {
    if (!LooksLikeScene(contents)) throw SceneFileError("not a saved scene");
    Json json;
    try {
        json = Json::parse(contents);
    } catch (const Json::parse_error& failure) {
        if (failure.byte >= contents.size())
            throw SceneFileError("cut short: the file ends inside the scene");
        throw SceneFileError("not a saved scene: no valid JSON at byte " + std::to_string(failure.byte));
    }
    auto format = json.find("format");
    if (format == json.end() || *format != std::string(SceneFileFormat))
        throw SceneFileError("not a saved scene: no \"format\": \"" + std::string(SceneFileFormat) + "\"");
    int32_t version = Int32Member(json, "version", "scene");
    if (version > SceneFileVersion)
        throw SceneFileError("scene version " + std::to_string(version) + " is newer than this ept reads (" +
                             std::to_string(SceneFileVersion) + ")");
    if (version < 1) throw SceneFileError("scene version " + std::to_string(version) + " is unknown");
    return json;
}

}  // namespace

bool LooksLikeScene(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

bool SaveScene(EptDocument* document, const std::string& file, std::string& error) {
    try {
        std::string text = DocumentJson(document).dump(2);
        text += '\n';
        return ReplaceFile(file, text, error);
    } catch (const std::exception& failure) {
        error = ShownName(file) + ": " + failure.what();
        return false;
    }
}

EptDocument* LoadScene(const std::string& file, std::string& error) {
    std::string contents;
    if (!ReadWholeFile(file, contents)) {
        error = ShownName(file) + ": " + UnreadableReason(file);
        return nullptr;
    }
    EptDocument* document = nullptr;
    try {
        Json json = ParseScene(contents);
        contents = std::string();
        document = scene::CreateDocument(file);
        SceneBuilder(document).Document(json);
        return document;
    } catch (const std::exception& failure) {
        // The document's nodes go with it, each through its type's destroy entry.
        if (document) scene::FreeDocument(document);
        error = ShownName(file) + ": " + failure.what();
        return nullptr;
    }
}

}  // namespace app
