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
        int64_t first = 0;  // the document-wide index of the object's first point
        for (ObjData::Object& read : data.objects) {
            const auto count = static_cast<int64_t>(read.points.size());
            EptObject* object =
                scene::AddObject(document, nullptr, EPT_OBJECT_MESH, std::move(read.name), std::move(read.points));
            for (std::vector<int32_t>& corners : read.faces) {
                scene::Face face{std::move(corners), true};
                face.local = std::all_of(face.corners.begin(), face.corners.end(),
                                         [&](int32_t corner) { return corner >= first; });
                if (face.local)
                    for (int32_t& corner : face.corners) corner -= static_cast<int32_t>(first);
                scene::Faces(object).push_back(std::move(face));
            }
            first += count;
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
