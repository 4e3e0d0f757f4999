#include "app/scene/obj_document.h"

#include <algorithm>
#include <new>

#include "app/files/replacing_writer.h"
#include "app/formats/obj_frames.h"
#include "app/formats/obj_reader.h"
#include "app/scene/scene.h"

namespace app {

EptDocument* LoadObjDocument(const std::string& file, std::string* error) {
    ObjData data;
    std::string reason;
    if (!ReadObj(file, data, reason)) {
        if (error) *error = std::move(reason);
        return nullptr;
    }
    EptDocument* document = scene::CreateDocument(file);
    try {
        for (ObjData::Object& read : data.objects) {
            EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, std::move(read.name),
                                                 std::move(read.points));
            std::vector<scene::Face>& faces = scene::Faces(object);
            faces.reserve(read.faceEnds.size());
            const int64_t first = read.firstPoint;
            std::size_t begin = 0;
            for (const std::size_t end : read.faceEnds) {
                const auto corners = read.corners.begin();
                scene::Face& face = faces.emplace_back();
                face.corners.assign(corners + begin, corners + end);
                face.local = std::all_of(face.corners.begin(), face.corners.end(),
                                         [&](int32_t corner) { return corner >= first; });
                if (face.local)
                    for (int32_t& corner : face.corners) corner -= static_cast<int32_t>(first);
                begin = end;
            }
            read = {};  // what the object holds now need not be held twice
        }
    } catch (const std::bad_alloc&) {
        scene::FreeDocument(document);
        if (error) *error = "not enough memory for the file";
        return nullptr;
    }
    scene::SetActiveObject(document, document->objects.empty() ? nullptr : document->objects.front().get());
    return document;
}

bool WriteObjFile(EptObject* object, const std::string& file, std::string& error) {
    ObjText text(object->name);
    for (const EptPoint& point : scene::Points(object)) text.Point(point);
    for (const scene::Face& face : scene::Faces(object))
        if (face.local) text.Face(face.corners);
    return ReplaceFile(file, text.Text(), error);
}

}  // namespace app
