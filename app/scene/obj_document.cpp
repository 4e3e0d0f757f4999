/*
 * Turns the contents of an OBJ file into a document of objects, and writes one object back as a
 * file of its own. Loading goes in two steps: MakeObjDocumentParts reshapes the data read into
 * parts without touching any document, and AdoptObjDocument moves the parts into a new one. The
 * first step can therefore run on any thread ahead of time, and LoadObjDocument does both in turn.
 * Running out of memory in either step is turned into an error text, with nothing half made left
 * behind.
 */
#include "app/scene/obj_document.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>
#include <sstream>

#include "app/files/replacing_writer.h"
#include "app/formats/obj_frames.h"
#include "app/formats/obj_reader.h"
#include "app/scene/scene.h"

namespace app {
namespace {

constexpr const char* OutOfMemory = "not enough memory for the file";

// The object's share of the file's texture coordinates: the run from the first to the last one its
// faces name, in file order, its faces' texture corners made to count from that run's start.
void KeepTextureCoordinates(ObjDocumentParts::Object& object, const std::vector<TextureCoordinate>& file) {
    // For faces naming coordinates 7, 5 and 9, the object keeps the five from 5 to 9 and the
    // corners become 2, 0 and 4. Coordinates inside the run that no face names are kept as well.
    int32_t lowest = INT32_MAX, highest = -1;
    for (const scene::Face& face : object.faces)
        for (const int32_t texture : face.textureCorners) {
            lowest = std::min(lowest, texture);
            highest = std::max(highest, texture);
        }
    // No face has texture corners, and lowest is still INT32_MAX, which must not be used as an
    // offset.
    if (highest < 0) return;
    object.textureCoordinates.assign(file.begin() + lowest, file.begin() + highest + 1);
    for (scene::Face& face : object.faces)
        for (int32_t& texture : face.textureCorners) texture -= lowest;
}

// What the file's `mtllib` statements name, each a path from the file's folder (a statement may name
// several, between blanks).
std::vector<std::string> MaterialLibraries(const std::string& file,
                                           const std::vector<std::string>& statements) {
    std::vector<std::string> libraries;
    std::error_code ignored;  // a folder that cannot be made absolute stays as given
    const std::filesystem::path folder = std::filesystem::absolute(file, ignored).parent_path();
    for (const std::string& statement : statements) {
        // Splitting at blanks means that "a.mtl b.mtl" for /m/x.obj gives /m/a.mtl and /m/b.mtl,
        // in that order.
        std::istringstream names(statement);
        for (std::string name; names >> name;)
            libraries.push_back((folder / name).lexically_normal().string());
    }
    return libraries;
}

// Empties data as it goes. faceEnds holds where each face's corners stop in one flat list: ends 3
// and 7 mean corners 0 to 2, then 3 to 6.
void MakeParts(ObjData& data, ObjDocumentParts& out) {
    out.materialLibraries = std::move(data.materialLibraries);
    out.objects.reserve(data.objects.size());
    for (ObjData::Object& read : data.objects) {
        ObjDocumentParts::Object& object = out.objects.emplace_back();
        object.name = std::move(read.name);
        object.points = std::move(read.points);
        object.faceStatements = std::move(read.statements);
        std::vector<scene::Face>& faces = object.faces;
        faces.reserve(read.faceEnds.size());
        const int64_t first = read.firstPoint;
        std::size_t begin = 0;
        for (const std::size_t end : read.faceEnds) {
            const auto corners = read.corners.begin();
            scene::Face& face = faces.emplace_back();
            face.corners.assign(corners + begin, corners + end);
            face.local = std::all_of(face.corners.begin(), face.corners.end(),
                                     [&](int32_t corner) { return corner >= first; });
            // Corners arrive counted over the whole file. With firstPoint 100, a face 100, 101,
            // 102 becomes 0, 1, 2; a face that also names 98 reaches into an earlier object, so it
            // is not local and keeps the file's numbers.
            if (face.local) {
                for (int32_t& corner : face.corners) corner -= static_cast<int32_t>(first);
                // Only a face the object's own files hold needs its texture coordinates.
                if (!read.cornerTextures.empty() && read.cornerTextures[begin] >= 0)
                    face.textureCorners.assign(
                        read.cornerTextures.begin() + static_cast<std::ptrdiff_t>(begin),
                        read.cornerTextures.begin() + static_cast<std::ptrdiff_t>(end));
            }
            begin = end;
        }
        // Needs all of the object's faces, since the run it keeps spans every texture corner they
        // name.
        KeepTextureCoordinates(object, data.textureCoordinates);
        read = {};  // what the object holds now need not be held twice
    }
}

}  // namespace

bool ReadObjDocumentParts(const std::string& file, ObjDocumentParts& out, std::string& error, ObjKeep keep) {
    out = {};
    ObjData data;
    if (!ReadObj(file, data, error, keep)) return false;
    return MakeObjDocumentParts(std::move(data), out, error);
}

bool MakeObjDocumentParts(ObjData&& data, ObjDocumentParts& out, std::string& error) {
    // Held here so that the data is freed on return, whether or not the parts could be made.
    ObjData taken = std::move(data);
    out = {};
    try {
        MakeParts(taken, out);
    } catch (const std::bad_alloc&) {
        out = {};
        error = OutOfMemory;
        return false;
    }
    return true;
}

// The parts are used up even on failure. On success the document is the caller's; on failure the
// result is null, and error is set only when given.
EptDocument* AdoptObjDocument(const std::string& file, ObjDocumentParts&& parts, std::string* error) {
    ObjDocumentParts taken = std::move(parts);
    EptDocument* document = nullptr;
    try {
        document = scene::CreateDocument(file);
        for (ObjDocumentParts::Object& part : taken.objects) {
            EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, std::move(part.name),
                                                 std::move(part.points));
            scene::Faces(object) = std::move(part.faces);
            scene::TextureCoordinates(object) = std::move(part.textureCoordinates);
            scene::FaceStatements(object) = std::move(part.faceStatements);
        }
        // Done inside the try, since building the paths allocates too.
        document->materialLibraries = MaterialLibraries(file, taken.materialLibraries);
        document->objectsOfOneFile = document->objects.size() > 1;
    } catch (const std::bad_alloc&) {
        scene::FreeDocument(document);
        if (error) *error = OutOfMemory;
        return nullptr;
    }
    // The first object of the file becomes the active one; a file without objects leaves none
    // active.
    scene::SetActiveObject(document, document->objects.empty() ? nullptr : document->objects.front().get());
    return document;
}

EptDocument* LoadObjDocument(const std::string& file, std::string* error, ObjKeep keep) {
    ObjDocumentParts parts;
    // Collected here because the caller may pass no error.
    std::string reason;
    if (!ReadObjDocumentParts(file, parts, reason, keep)) {
        if (error) *error = std::move(reason);
        return nullptr;
    }
    return AdoptObjDocument(file, std::move(parts), error);
}

bool WriteObjFile(EptObject* object, const std::string& file, std::string& error) {
    ObjText text(object->name);
    for (const EptPoint& point : scene::Points(object)) text.Point(point);
    for (const TextureCoordinate& coordinate : scene::TextureCoordinates(object)) text.Texture(coordinate);
    for (const scene::Face& face : scene::Faces(object))
        if (face.local) text.Face(face.corners, face.textureCorners);
    // The whole text is built before the file is touched.
    return ReplaceFile(file, text.Text(), error);
}

}  // namespace app
