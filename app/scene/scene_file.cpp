#include "app/scene/scene_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/files/faults.h"
#include "app/files/file_contents.h"
#include "app/files/open_file.h"
#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"
#include "app/formats/base64.h"
#include "app/formats/byte_order.h"
#include "app/formats/json_tree.h"
#include "app/formats/utf8.h"
#include "app/scene/scene.h"

namespace app {
namespace {

// Written in the order a person reads it: what the file is first, the objects last.
using OrderedJson = nlohmann::ordered_json;

// Why a file is no loadable scene, or a document no savable one; caught where the file is named.
struct SceneFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first version kept each face as a JSON list of its corners, a million of them for a mesh of a
// million points: files of hundreds of megabytes that took seconds to read.
constexpr int ListedFacesVersion = 1;

// ---- Blocks: base64 of little-endian 32-bit values, so that every bit pattern comes back --------

static_assert(sizeof(EptPoint) == 12);
static_assert(sizeof(TextureCoordinate) == 12);

template <typename Value>
std::string Block(const Value* values, std::size_t count) {
    return Base64(PackedBytes(values, count, ByteOrder::Little));
}

std::string PointBlock(const std::vector<EptPoint>& points) {
    return Block(reinterpret_cast<const float*>(points.data()), points.size() * 3);
}

std::string TextureBlock(const std::vector<TextureCoordinate>& coordinates) {
    return Block(reinterpret_cast<const float*>(coordinates.data()), coordinates.size() * 3);
}

// How many values of 4 bytes a block of that many base64 digits holds, if it holds whole values.
bool BlockValues(std::string_view text, std::size_t& count) {
    if (text.size() % 4 != 0) return false;
    const std::size_t padding = text.empty() ? 0 : (text.back() == '=') + (text[text.size() - 2] == '=');
    const std::size_t bytes = text.size() / 4 * 3 - padding;
    count = bytes / 4;
    return bytes % 4 == 0;
}

// Whether text is as long as the base64 of count values of 4 bytes: checked before memory for them
// is asked for, so that a count the file does not hold costs nothing.
bool IsBlockOf(std::string_view text, std::size_t count) {
    std::size_t held = 0;
    return BlockValues(text, held) && held == count;
}

// Decodes the block of count values of 4 bytes into out, in this machine's byte order.
bool DecodeBlock(std::string_view text, void* out, std::size_t count) {
    if (!IsBlockOf(text, count) || !DecodeBase64(text, out, count * 4)) return false;
    if constexpr (std::endian::native != std::endian::little) {
        auto* bytes = static_cast<unsigned char*>(out);
        for (std::size_t i = 0; i < count; ++i) {
            const uint32_t value = Load32(bytes + 4 * i, ByteOrder::Little);
            std::memcpy(bytes + 4 * i, &value, 4);
        }
    }
    return true;
}

// A block of count values of three floats each (points, texture coordinates) into out.
template <typename Triple>
bool ReadTriples(std::string_view block, int32_t count, std::vector<Triple>& out) {
    static_assert(sizeof(Triple) == 12);
    if (count < 0 || !IsBlockOf(block, 3 * static_cast<std::size_t>(count))) return false;
    out.resize(static_cast<std::size_t>(count));
    return DecodeBlock(block, out.data(), 3 * out.size());
}

// The whole numbers of a block one at a time, decoded a few kilobytes at a time, so that a block of
// millions needs no buffer of its size.
class BlockReader {
public:
    // False unless text has the length of the base64 of count values; its digits are checked as read.
    bool Open(std::string_view text, std::size_t count) {
        text_ = text;
        bytesLeft_ = 0;
        if (!IsBlockOf(text, count)) return false;
        bytesLeft_ = count * 4;
        return true;
    }

    // The next value; false when its part of the text is no base64 or none is left.
    bool Next(int32_t& value) {
        if (at_ == filled_ && !Refill()) return false;
        value = LoadInt32(buffer_ + at_, ByteOrder::Little);
        at_ += 4;
        return true;
    }

private:
    // Whole groups of four digits that give whole values: only the last one may hold padding.
    static constexpr std::size_t ChunkBytes = 3 * 4 * 256;

    bool Refill() {
        const std::size_t bytes = std::min(ChunkBytes, bytesLeft_);
        const std::size_t digits = (bytes + 2) / 3 * 4;
        if (bytes == 0 || !DecodeBase64(text_.substr(0, digits), buffer_, bytes)) return false;
        text_.remove_prefix(digits);
        bytesLeft_ -= bytes;
        at_ = 0;
        filled_ = bytes;
        return true;
    }

    std::string_view text_;
    std::size_t bytesLeft_ = 0;
    unsigned char buffer_[ChunkBytes];
    std::size_t at_ = 0, filled_ = 0;
};

// ---- Texts: UTF-8 where they are, else their bytes kept whole ----------------------------------

// A name or parameter that is no UTF-8 (a folder named in another encoding) still has to come back
// byte for byte, or the scene would lose its cache: such a text is saved as {"bytes": base64}.
OrderedJson TextJson(const std::string& text) {
    // The JSON library throws when it dumps a string that is not UTF-8, so such a text must not
    // get through here as it is. Text() reads both forms back.
    if (utf8::IsValid(text)) return text;
    return OrderedJson{{"bytes", Base64(text)}};
}

// ---- Saving -------------------------------------------------------------------------------------

OrderedJson TimeJson(EptTime time) {
    // JSON has no infinity or NaN; the library would write null, which TimeMember refuses. Failing
    // the save is better than a file that cannot be loaded.
    if (!std::isfinite(time.numerator) || !std::isfinite(time.denominator))
        throw SceneFileError("a node's time is not a finite number");
    return OrderedJson::array({time.numerator, time.denominator});
}

// Recurses from a track through its sequences to their keys, where it ends because a key has no
// child list. The member names written here are the ones Track and Sequence of SceneBuilder ask
// for.
OrderedJson NodeJson(EptNode* node) {
    OrderedJson json;
    json["plugin"] = node->pluginId;
    if (node->kind == EPT_KIND_KEY) json["time"] = TimeJson(scene::KeyTime(node));
    if (node->kind == EPT_KIND_SEQUENCE) {
        json["start"] = TimeJson(scene::SequenceStart(node));
        json["end"] = TimeJson(scene::SequenceEnd(node));
        json["insertFlags"] = node->insertFlags;
    }
    // A node without a parameter store gets no member at all, since RestoreParameters refuses one
    // for such a node. An empty store is still written, as {}, so that loading clears whatever the
    // initialisation put there.
    if (node->parameters) {
        OrderedJson parameters = OrderedJson::object();
        // JSON member names are texts, so id 7 becomes "7". RestoreParameters accepts exactly this
        // decimal spelling.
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

// Each face's corner count, all corners in face order, the texture corners beside them (-1 for the
// corners of a face without) when any face has them, and the faces whose corners count the points
// of the whole document, when there are such.
OrderedJson FacesJson(const std::vector<scene::Face>& faces) {
    std::vector<int32_t> counts, corners, documentFaces;
    counts.reserve(faces.size());
    bool textured = false;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const scene::Face& face = faces[i];
        if (face.corners.empty()) throw SceneFileError("a face without corners");
        if (!face.textureCorners.empty() && face.textureCorners.size() != face.corners.size())
            throw SceneFileError("a face whose texture corners are not one for each corner");
        counts.push_back(static_cast<int32_t>(face.corners.size()));
        corners.insert(corners.end(), face.corners.begin(), face.corners.end());
        if (!face.local) documentFaces.push_back(static_cast<int32_t>(i));
        textured = textured || !face.textureCorners.empty();
    }
    OrderedJson json;
    json["cornerCounts"] = Block(counts.data(), counts.size());
    json["corners"] = Block(corners.data(), corners.size());
    if (textured) {
        corners.clear();
        for (const scene::Face& face : faces) {
            if (face.textureCorners.empty()) corners.insert(corners.end(), face.corners.size(), -1);
            corners.insert(corners.end(), face.textureCorners.begin(), face.textureCorners.end());
        }
        json["textureCorners"] = Block(corners.data(), corners.size());
    }
    if (!documentFaces.empty()) json["documentFaces"] = Block(documentFaces.data(), documentFaces.size());
    return json;
}

OrderedJson ObjectJson(EptObject* object) {
    OrderedJson json;
    json["name"] = TextJson(object->name);
    json["type"] = object->type;
    json["pointCount"] = scene::Points(object).size();
    json["points"] = PointBlock(scene::Points(object));
    json["faceCount"] = scene::Faces(object).size();
    json["faces"] = FacesJson(scene::Faces(object));
    // Only for a mesh that has them, so that scenes without stay as they were.
    if (!scene::TextureCoordinates(object).empty()) {
        json["textureCoordinateCount"] = scene::TextureCoordinates(object).size();
        json["textureCoordinates"] = TextureBlock(scene::TextureCoordinates(object));
    }
    // The OBJ file's materials, groups and smoothing among the faces, for the frames played of it.
    if (!scene::FaceStatements(object).empty()) {
        OrderedJson statements = OrderedJson::array();
        for (const FaceStatement& statement : scene::FaceStatements(object))
            statements.push_back(OrderedJson::array({statement.beforeFace, TextJson(statement.text)}));
        json["faceStatements"] = std::move(statements);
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
    if (!document->materialLibraries.empty()) {
        OrderedJson libraries = OrderedJson::array();
        for (const std::string& library : document->materialLibraries) libraries.push_back(TextJson(library));
        json["materialLibraries"] = std::move(libraries);
    }
    if (document->objectsOfOneFile) json["objectsOfOneFile"] = true;
    OrderedJson objects = OrderedJson::array();
    for (EptObject* object : scene::Objects(document)) objects.push_back(ObjectJson(object));
    json["objects"] = std::move(objects);
    return json;
}

// ---- Loading ------------------------------------------------------------------------------------

// The file's bytes in memory of their own, whose parts are given back to the system as soon as they
// are read: the blocks of points and faces are most of a scene, and a document built while the whole
// file stays in memory would take the file's size more than it needs.
class FileText {
public:
    FileText() = default;
    ~FileText() {
        if (!data_) return;
        MarkReadable(data_, capacity_);
        ::munmap(data_, capacity_);
    }
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    // The whole file, read on while it grows. False when it cannot be read (UnreadableReason says why).
    bool Read(const std::string& file) {
        if (faults::ReadRefusal(file)) return false;
        std::string reason;
        const int descriptor = OpenForReading(file, reason);
        if (descriptor < 0) return false;
        struct stat status {};
        // A byte more than the file has, so that the read that finds its end needs no more room.
        bool whole =
            ::fstat(descriptor, &status) == 0 && Reserve(static_cast<std::size_t>(status.st_size) + 1);
        while (whole) {
            if (size_ == capacity_ && !Reserve(2 * capacity_)) {
                whole = false;
                break;
            }
            const ssize_t got = ::read(descriptor, data_ + size_, capacity_ - size_);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                whole = got == 0;
                break;
            }
            size_ += static_cast<std::size_t>(got);
        }
        ::close(descriptor);
        if (whole) MarkUnreadable(data_ + size_, capacity_ - size_);
        return whole;
    }

    std::string_view Text() const { return {data_, size_}; }

    // Gives back the whole pages inside part, a text of the file that nothing reads again; parts
    // elsewhere (texts the tree holds unescaped) are left alone.
    void Release(std::string_view part) {
        if (part.data() < data_ || part.data() + part.size() > data_ + size_) return;
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t from = (static_cast<std::size_t>(part.data() - data_) + page - 1) / page * page;
        const std::size_t to = static_cast<std::size_t>(part.data() + part.size() - data_) / page * page;
        if (to <= from) return;
        ::madvise(data_ + from, to - from, MADV_DONTNEED);
        MarkUnreadable(data_ + from, to - from);
    }

private:
    // The address sanitizer sees none of this memory's bounds, as it sees a heap block's: it is told
    // which parts hold nothing to read (past the file's end, given back), so that a reader that
    // strays there is caught in the sanitized build as it was in the file's heap copy.
    static void MarkUnreadable([[maybe_unused]] const char* from, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
        __asan_poison_memory_region(from, size);
#endif
    }
    static void MarkReadable([[maybe_unused]] const char* from, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
        __asan_unpoison_memory_region(from, size);
#endif
    }

    bool Reserve(std::size_t capacity) {
        void* grown =
            data_ ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                  : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED) return false;
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return true;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Where in the file a value is, for the error line: a way built on the reader's stack as it goes
// down, made into text only when something is wrong.
class Where {
public:
    Where() = default;
    Where(const Where& parent, std::string_view member) : parent_(&parent), member_(member) {}
    Where(const Where& parent, std::string_view list, std::size_t index)
        : parent_(&parent), member_(list), index_(index), indexed_(true) {}

    std::string Text() const {
        std::vector<const Where*> way;
        for (const Where* step = this; step->parent_; step = step->parent_) way.push_back(step);
        std::vector<json::PathStep> steps;
        for (auto step = way.rbegin(); step != way.rend(); ++step) {
            if (!(*step)->member_.empty()) steps.push_back({std::string((*step)->member_), 0, false});
            if ((*step)->indexed_) steps.push_back({std::string(), (*step)->index_, true});
        }
        return json::PathText("scene", steps);
    }

    SceneFileError Error(const std::string& what) const { return SceneFileError(Text() + ": " + what); }

private:
    const Where* parent_ = nullptr;
    std::string_view member_;
    std::size_t index_ = 0;
    bool indexed_ = false;
};

json::Value Member(json::Value object, const char* name, const Where& where) {
    if (!object.IsObject()) throw where.Error("not a JSON object");
    json::Value found = object.Member(name);
    if (!found.Exists()) throw where.Error("\"" + std::string(name) + "\" is missing");
    return found;
}

json::Value Array(json::Value object, const char* name, const Where& where) {
    json::Value value = Member(object, name, where);
    if (!value.IsArray()) throw Where(where, name).Error("not a list");
    return value;
}

int32_t Int32(json::Value value, const Where& where) {
    if (value.IsInteger() && value.Integer() >= INT32_MIN && value.Integer() <= INT32_MAX)
        return static_cast<int32_t>(value.Integer());
    throw where.Error("not a 32-bit whole number");
}

int32_t Int32Member(json::Value object, const char* name, const Where& where) {
    return Int32(Member(object, name, where), Where(where, name));
}

std::string_view StringMember(json::Value object, const char* name, const Where& where) {
    json::Value value = Member(object, name, where);
    if (!value.IsText()) throw Where(where, name).Error("not a text");
    return value.Text();
}

std::string Text(json::Value value, const Where& where) {
    if (value.IsText()) return std::string(value.Text());
    std::string bytes;
    const json::Value found = value.Member("bytes");
    if (value.IsObject() && value.Size() == 1 && found.IsText() && DecodeBase64(found.Text(), bytes))
        return bytes;
    throw where.Error("not a text");
}

EptTime TimeMember(json::Value object, const char* name, const Where& where) {
    const json::Value value = Member(object, name, where);
    auto isFloat = [](json::Value part) {
        return part.IsNumber() && std::abs(part.Number()) <= std::numeric_limits<float>::max();
    };
    if (!value.IsArray() || value.Size() != 2 || !isFloat(value.First()) || !isFloat(value.First().Next()))
        throw Where(where, name).Error("not a time [numerator, denominator]");
    float numerator = static_cast<float>(value.First().Number());
    float denominator = static_cast<float>(value.First().Next().Number());
    if (denominator == 0) throw Where(where, name).Error("a time over the denominator 0");
    // One form for each time: the sign on the numerator, so that times compare as their parts do.
    if (denominator < 0) {
        numerator = numerator == 0 ? 0.0f : -numerator;
        denominator = -denominator;
    }
    return {numerator, denominator};
}

// Frees a node that is not (yet) in the scene's tree; inserted nodes belong to their parents.
struct LooseNode {
    EptNode* node;
    // Runs after a successful insertion too, so it relies on FreeLooseNode to leave a node with a
    // parent alone. Don't copy a LooseNode: both copies would free the same node.
    ~LooseNode() { scene::FreeLooseNode(node); }
};

// Top-level objects have depth 1, so a chain of 1000 is accepted and the 1001st level is refused
// before its members are read.
constexpr int MaxObjectDepth = 1000;

class SceneBuilder {
public:
    SceneBuilder(EptDocument* document, int version, FileText& text)
        : document_(document), version_(version), text_(text) {}

    void Document(json::Value json) {
        const Where scene;
        if (!scene::SetFrameRate(document_, Int32Member(json, "frameRate", scene)))
            throw Where(scene, "frameRate").Error("not above 0");
        const json::Value objects = Array(json, "objects", scene);
        std::size_t i = 0;
        for (json::Value object = objects.First(); object.Exists(); object = object.Next(), ++i)
            Object(object, nullptr, Where(scene, "objects", i));
        CheckDocumentCorners();
        if (json.Member("materialLibraries").Exists()) {
            const json::Value libraries = Array(json, "materialLibraries", scene);
            std::size_t at = 0;
            for (json::Value library = libraries.First(); library.Exists(); library = library.Next(), ++at)
                document_->materialLibraries.push_back(Text(library, Where(scene, "materialLibraries", at)));
        }
        if (const json::Value together = json.Member("objectsOfOneFile"); together.Exists()) {
            if (together.TypeOf() != json::Kind::True && together.TypeOf() != json::Kind::False)
                throw Where(scene, "objectsOfOneFile").Error("not true or false");
            document_->objectsOfOneFile = together.TypeOf() == json::Kind::True;
        }

        const json::Value active = Member(json, "activeObject", scene);
        if (active.IsNull()) return;
        int32_t index = Int32(active, Where(scene, "activeObject"));
        if (index < 0 || static_cast<std::size_t>(index) >= objects_.size())
            throw Where(scene, "activeObject").Error("no object " + std::to_string(index));
        scene::SetActiveObject(document_, objects_[index]);
    }

private:
    void Object(json::Value json, EptObject* parent, const Where& where, int depth = 1) {
        // Each level costs the host's recursive walks some stack; no real scene comes near this.
        if (depth > MaxObjectDepth)
            throw where.Error("objects nested deeper than " + std::to_string(MaxObjectDepth) + " levels");
        int32_t type = Int32Member(json, "type", where);
        std::string name = Text(Member(json, "name", where), Where(where, "name"));
        int32_t pointCount = Int32Member(json, "pointCount", where);
        const std::string_view pointBlock = StringMember(json, "points", where);
        std::vector<EptPoint> points;
        if (!ReadTriples(pointBlock, pointCount, points))
            throw Where(where, "points")
                .Error("not the base64 of " + std::to_string(pointCount) +
                       " points of three little-endian 32-bit floats");
        text_.Release(pointBlock);

        EptObject* object = scene::AddObject(document_, parent, type, std::move(name), std::move(points));
        objects_.push_back(object);
        documentPoints_ += pointCount;

        if (json.Member("textureCoordinateCount").Exists()) {
            const int32_t count = Int32Member(json, "textureCoordinateCount", where);
            const std::string_view block = StringMember(json, "textureCoordinates", where);
            std::vector<TextureCoordinate>& coordinates = scene::TextureCoordinates(object);
            if (!ReadTriples(block, count, coordinates))
                throw Where(where, "textureCoordinates")
                    .Error("not the base64 of " + std::to_string(count) +
                           " texture coordinates of three little-endian 32-bit floats");
            text_.Release(block);
        }
        if (version_ == ListedFacesVersion) {
            ListedFaces(json, object, where);
        } else {
            PackedFaces(json, object, where);
        }
        if (json.Member("faceStatements").Exists()) FaceStatements(json, object, where);
        const json::Value tracks = Array(json, "tracks", where);
        std::size_t i = 0;
        for (json::Value track = tracks.First(); track.Exists(); track = track.Next(), ++i)
            Track(track, object, Where(where, "tracks", i));
        const json::Value children = Array(json, "children", where);
        i = 0;
        for (json::Value child = children.First(); child.Exists(); child = child.Next(), ++i)
            Object(child, object, Where(where, "children", i), depth + 1);
    }

    // [face, text] each, before a face of the object or after its last.
    void FaceStatements(json::Value json, EptObject* object, const Where& where) {
        const json::Value statements = Array(json, "faceStatements", where);
        std::size_t i = 0;
        for (json::Value statement = statements.First(); statement.Exists();
             statement = statement.Next(), ++i) {
            const Where at(where, "faceStatements", i);
            if (!statement.IsArray() || statement.Size() != 2) throw at.Error("not a face and a text");
            const int32_t face = Int32(statement.First(), at);
            if (face < 0 || static_cast<std::size_t>(face) > scene::Faces(object).size())
                throw at.Error("no face " + std::to_string(face));
            scene::FaceStatements(object).push_back(
                {static_cast<std::size_t>(face), Text(statement.First().Next(), at)});
        }
    }

    // A corner of a face: a point of the object, or of the document for a face that reaches into
    // other objects' points, whose highest corner is checked once all objects are read.
    void CheckCorner(int32_t corner, const scene::Face& face, EptObject* object, const Where& where) const {
        if (corner < 0 || (face.local && static_cast<std::size_t>(corner) >= scene::Points(object).size()))
            throw where.Error("no point " + std::to_string(corner));
    }

    void CheckTextureCorner(int32_t texture, EptObject* object, const Where& where) const {
        if (texture < 0 || static_cast<std::size_t>(texture) >= scene::TextureCoordinates(object).size())
            throw where.Error("no texture coordinate " + std::to_string(texture));
    }

    void NoteDocumentFace(const scene::Face& face, const Where& where) {
        if (!face.local)
            documentFaces_.push_back(
                {*std::max_element(face.corners.begin(), face.corners.end()), where.Text()});
    }

    // Version 1: a face is a list of corners, {"corners", "textureCorners"} for one with texture
    // coordinates, or {"documentCorners"} for one whose corners count the whole document's points.
    void ListedFaces(json::Value json, EptObject* object, const Where& where) {
        const json::Value faces = Array(json, "faces", where);
        std::vector<scene::Face>& made = scene::Faces(object);
        made.reserve(faces.Size());
        std::size_t i = 0;
        for (json::Value face = faces.First(); face.Exists(); face = face.Next(), ++i)
            made.push_back(ListedFace(face, object, Where(where, "faces", i)));
    }

    scene::Face ListedFace(json::Value json, EptObject* object, const Where& where) {
        scene::Face face;
        const bool textured = json.IsObject() && json.Member("textureCorners").Exists();
        face.local = json.IsArray() || textured;
        const json::Value corners =
            json.IsArray() ? json : Array(json, textured ? "corners" : "documentCorners", where);
        if (corners.Size() == 0) throw where.Error("a face without corners");
        face.corners.reserve(corners.Size());
        std::size_t i = 0;
        for (json::Value corner = corners.First(); corner.Exists(); corner = corner.Next(), ++i) {
            const int32_t value = Int32(corner, Where(where, "", i));
            CheckCorner(value, face, object, where);
            face.corners.push_back(value);
        }
        NoteDocumentFace(face, where);
        if (textured) {
            const json::Value textures = Array(json, "textureCorners", where);
            if (textures.Size() != corners.Size())
                throw Where(where, "textureCorners")
                    .Error(std::to_string(textures.Size()) + " for " + std::to_string(corners.Size()) +
                           " corners");
            i = 0;
            for (json::Value texture = textures.First(); texture.Exists(); texture = texture.Next(), ++i) {
                const int32_t value = Int32(texture, Where(where, "textureCorners", i));
                CheckTextureCorner(value, object, where);
                face.textureCorners.push_back(value);
            }
        }
        return face;
    }

    // From version 2: "faceCount", and "faces" of blocks (see FacesJson). Every count is weighed
    // against the length of its block before memory is taken for it.
    void PackedFaces(json::Value json, EptObject* object, const Where& where) {
        const int32_t count = Int32Member(json, "faceCount", where);
        const json::Value blocks = Member(json, "faces", where);
        const Where faces(where, "faces");
        if (!blocks.IsObject()) throw faces.Error("not a JSON object");
        const Where countsAt(faces, "cornerCounts"), cornersAt(faces, "corners");
        const std::string_view countBlock = StringMember(blocks, "cornerCounts", faces);
        BlockReader counts;
        if (count < 0 || !counts.Open(countBlock, static_cast<std::size_t>(count)))
            throw countsAt.Error(NotTheBlockOf(count, "corner counts"));
        const std::string_view cornerBlock = StringMember(blocks, "corners", faces);
        std::size_t cornersHeld = 0;
        if (!BlockValues(cornerBlock, cornersHeld)) throw cornersAt.Error(NotTheBlockOf(-1, "corners"));

        std::vector<scene::Face>& made = scene::Faces(object);
        made.resize(static_cast<std::size_t>(count));
        std::size_t cornerCount = 0;
        for (std::size_t i = 0; i < made.size(); ++i) {
            int32_t corners = 0;
            if (!counts.Next(corners)) throw countsAt.Error(NotTheBlockOf(count, "corner counts"));
            if (corners <= 0) throw Where(faces, "", i).Error("a face without corners");
            cornerCount += static_cast<std::size_t>(corners);
            if (cornerCount > cornersHeld)
                throw cornersAt.Error("not the base64 of the " + std::to_string(cornerCount) +
                                      " or more corners the corner counts announce");
            made[i].corners.resize(static_cast<std::size_t>(corners));
        }
        text_.Release(countBlock);
        BlockReader corners;
        if (!corners.Open(cornerBlock, cornerCount))
            throw cornersAt.Error(NotTheBlockOf(static_cast<int64_t>(cornerCount), "corners"));
        ReadDocumentFaces(blocks, made, faces);
        for (std::size_t i = 0; i < made.size(); ++i) {
            scene::Face& face = made[i];
            for (int32_t& corner : face.corners) {
                if (!corners.Next(corner))
                    throw cornersAt.Error(NotTheBlockOf(static_cast<int64_t>(cornerCount), "corners"));
                CheckCorner(corner, face, object, Where(faces, "", i));
            }
            NoteDocumentFace(face, Where(faces, "", i));
        }
        text_.Release(cornerBlock);
        PackedTextureCorners(blocks, object, cornerCount, faces);
    }

    // -1 for every corner of a face without texture coordinates.
    void PackedTextureCorners(json::Value blocks, EptObject* object, std::size_t cornerCount,
                              const Where& faces) {
        const json::Value block = blocks.Member("textureCorners");
        if (!block.Exists()) return;
        const Where at(faces, "textureCorners");
        BlockReader textures;
        if (!block.IsText() || !textures.Open(block.Text(), cornerCount))
            throw at.Error(NotTheBlockOf(static_cast<int64_t>(cornerCount), "texture corners"));
        std::vector<scene::Face>& made = scene::Faces(object);
        std::vector<int32_t> read;
        for (std::size_t i = 0; i < made.size(); ++i) {
            read.resize(made[i].corners.size());
            for (int32_t& texture : read)
                if (!textures.Next(texture))
                    throw at.Error(NotTheBlockOf(static_cast<int64_t>(cornerCount), "texture corners"));
            if (std::all_of(read.begin(), read.end(), [](int32_t texture) { return texture == -1; }))
                continue;
            for (int32_t texture : read) CheckTextureCorner(texture, object, Where(faces, "", i));
            made[i].textureCorners = read;
        }
        text_.Release(block.Text());
    }

    // count -1: of any number of them.
    static std::string NotTheBlockOf(int64_t count, const char* what) {
        return "not the base64 of " + (count < 0 ? std::string() : std::to_string(count) + " ") + what +
               " as little-endian 32-bit whole numbers";
    }

    // The numbers of the faces that count the document's points, in ascending order.
    void ReadDocumentFaces(json::Value blocks, std::vector<scene::Face>& faces, const Where& where) {
        const json::Value block = blocks.Member("documentFaces");
        if (!block.Exists()) return;
        const Where at(where, "documentFaces");
        const std::string refused =
            "not the base64 of ascending face numbers below " + std::to_string(faces.size());
        std::size_t count = 0;
        BlockReader numbers;
        if (!block.IsText() || !BlockValues(block.Text(), count) || !numbers.Open(block.Text(), count))
            throw at.Error(refused);
        int64_t previous = -1;
        for (std::size_t i = 0; i < count; ++i) {
            int32_t number = 0;
            if (!numbers.Next(number) || number <= previous ||
                static_cast<std::size_t>(number) >= faces.size())
                throw at.Error(refused);
            faces[static_cast<std::size_t>(number)].local = false;
            previous = number;
        }
        text_.Release(block.Text());
    }

    // Document-wide corners can name points of objects read later, so they are checked at the end.
    void CheckDocumentCorners() const {
        for (const auto& [highest, where] : documentFaces_)
            if (highest >= documentPoints_)
                throw SceneFileError(where + ": no point " + std::to_string(highest) + " in the scene");
    }

    // A node of the registered type, made as a host makes one: allocator, then initialisation.
    static EptNode* NewNode(int32_t kind, json::Value json, const Where& where) {
        int32_t pluginId = Int32Member(json, "plugin", where);
        const char* kindWord = scene::KindWord(kind);
        if (!scene::NodeType(kind, pluginId))
            throw where.Error("no plug-in registered a " + std::string(kindWord) + " type with id " +
                              std::to_string(pluginId));
        EptNode* node = scene::CreateNode(kind, pluginId);
        if (!node)
            throw where.Error("the " + std::string(kindWord) + " type " + std::to_string(pluginId) +
                              " made no node");
        return node;
    }

    // After the initialisation, which may have set parameters of its own: the saved ones stand.
    static void RestoreParameters(EptNode* node, json::Value json, const Where& where) {
        const json::Value found = json.Member("parameters");
        if (!found.Exists()) return;
        const Where parameters(where, "parameters");
        if (!found.IsObject()) throw parameters.Error("not a JSON object");
        if (!node->parameters) throw where.Error("parameters for a node type that keeps none");
        std::map<int32_t, std::string> texts;
        for (json::Value text = found.First(); text.Exists(); text = text.Next()) {
            const std::string_view id = text.Name();
            int32_t number = 0;
            const auto [end, failed] = std::from_chars(id.data(), id.data() + id.size(), number);
            if (failed != std::errc() || end != id.data() + id.size() || std::to_string(number) != id)
                throw parameters.Error(Quoted(id.substr(0, 40)) + " is no parameter id");
            texts[number] = Text(text, Where(parameters, id));
        }
        node->parameters->texts = std::move(texts);
    }

    static void Inserted(bool answer, const Where& where) {
        if (!answer) throw where.Error("the host could not insert it");
    }

    void Track(json::Value json, EptObject* object, const Where& where) {
        LooseNode track{NewNode(EPT_KIND_TRACK, json, where)};
        RestoreParameters(track.node, json, where);
        const json::Value sequences = Array(json, "sequences", where);
        std::size_t i = 0;
        for (json::Value sequence = sequences.First(); sequence.Exists(); sequence = sequence.Next(), ++i)
            Sequence(sequence, track.node, Where(where, "sequences", i));
        Inserted(scene::InsertTrack(object, track.node), where);
    }

    void Sequence(json::Value json, EptNode* track, const Where& where) {
        LooseNode sequence{NewNode(EPT_KIND_SEQUENCE, json, where)};
        RestoreParameters(sequence.node, json, where);
        scene::SetSequenceStart(sequence.node, TimeMember(json, "start", where));
        scene::SetSequenceEnd(sequence.node, TimeMember(json, "end", where));
        int32_t flags = Int32Member(json, "insertFlags", where);
        const json::Value keys = Array(json, "keys", where);
        std::size_t i = 0;
        for (json::Value keyJson = keys.First(); keyJson.Exists(); keyJson = keyJson.Next(), ++i) {
            const Where keyWhere(where, "keys", i);
            LooseNode key{NewNode(EPT_KIND_KEY, keyJson, keyWhere)};
            RestoreParameters(key.node, keyJson, keyWhere);
            scene::SetKeyTime(key.node, TimeMember(keyJson, "time", keyWhere));
            Inserted(scene::InsertKey(sequence.node, key.node), keyWhere);
        }
        Inserted(scene::InsertSequence(track, sequence.node, flags), where);
    }

    EptDocument* document_;
    int version_;
    FileText& text_;                   // the blocks given back as they are read
    std::vector<EptObject*> objects_;  // in file order, as the active object is numbered
    // 64 bits wide, since the sum over many objects can exceed the 32 bits of a single pointCount.
    int64_t documentPoints_ = 0;
    std::vector<std::pair<int32_t, std::string>> documentFaces_;  // highest corner, where
};

// The file's tree, refused unless it is a saved scene of a version this host reads; its version.
int ParseScene(std::string_view contents, json::Tree& tree) {
    if (!LooksLikeScene(contents)) throw SceneFileError("not a saved scene");
    json::ParseError error;
    if (!tree.Parse(contents, error)) {
        switch (error.reason) {
            case json::ParseError::Reason::CutShort:
                throw SceneFileError("cut short: the file ends inside the scene");
            case json::ParseError::Reason::NoJson:
                throw SceneFileError("not a saved scene: no valid JSON at byte " +
                                     std::to_string(error.byte + 1));
            case json::ParseError::Reason::MemberTwice:
                error.path.push_back({error.member, 0, false});
                throw SceneFileError(json::PathText("scene", error.path) + ": given twice");
            case json::ParseError::Reason::TooLarge:
                throw SceneFileError("more values or a longer text than one saved scene may hold");
        }
    }
    const json::Value root = tree.Root();
    const json::Value format = root.Member("format");
    if (!format.IsText() || format.Text() != SceneFileFormat)
        throw SceneFileError("not a saved scene: no \"format\": \"" + std::string(SceneFileFormat) + "\"");
    const int32_t version = Int32Member(root, "version", Where());
    if (version > SceneFileVersion)
        throw SceneFileError("scene version " + std::to_string(version) + " is newer than this ept reads (" +
                             std::to_string(SceneFileVersion) + ")");
    if (version < 1) throw SceneFileError("scene version " + std::to_string(version) + " is unknown");
    return version;
}

}  // namespace

bool LooksLikeScene(std::string_view text) {
    // Empty or blank text finds nothing and gives false. Only the first character after the white
    // space is looked at; whether the rest is valid is left to ParseScene.
    std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

bool SaveScene(EptDocument* document, const std::string& file, std::string& error) {
    try {
        // The complete text exists before the file is touched, so an error while building it
        // cannot harm an earlier save.
        std::string text = DocumentJson(document).dump(2);
        text += '\n';
        return ReplaceFile(file, text, error);
    } catch (const std::exception& failure) {
        error = ShownName(file) + ": " + failure.what();
        return false;
    }
}

EptDocument* LoadScene(const std::string& file, std::string& error) {
    FileText contents;
    if (!contents.Read(file)) {
        error = ShownName(file) + ": " + UnreadableReason(file);
        return nullptr;
    }
    EptDocument* document = nullptr;
    try {
        // The tree holds views of the file's bytes, which live while the document is built.
        json::Tree tree;
        const int version = ParseScene(contents.Text(), tree);
        document = scene::CreateDocument(file);
        SceneBuilder(document, version, contents).Document(tree.Root());
        return document;
    } catch (const std::exception& failure) {
        // The document's nodes go with it, each through its type's destroy entry.
        if (document) scene::FreeDocument(document);
        error = ShownName(file) + ": " + failure.what();
        return nullptr;
    }
}

}  // namespace app
