// OBJ files as the module's converter meets them: the input is one file of the converter's source
// folder, loaded by the host as a document through the LoadDocument entry the module calls and
// turned into a point file by the converter. A document that loads must hold nothing the loader
// promises to refuse, and the point file must hold its first object's points.
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scene/scene.h"
#include "app/services/scene_entries.h"
#include "fuzz/fuzz_target.h"
#include "host/path.h"
#include "host/text.h"
#include "sources/konverter.h"

namespace {

// Every face corner names a point of its own object or, when not local, of the document; a face's
// texture corners, when it has any, are one per corner and name texture coordinates of its object.
void CheckDocument(EptDocument* document) {
    std::size_t documentPoints = 0;
    for (EptObject* object : app::scene::Objects(document))
        documentPoints += app::scene::Points(object).size();
    for (EptObject* object : app::scene::Objects(document)) {
        const std::size_t ownPoints = app::scene::Points(object).size();
        for (const app::scene::Face& face : app::scene::Faces(object))
            for (int32_t corner : face.corners)
                if (corner < 0 ||
                    static_cast<std::size_t>(corner) >= (face.local ? ownPoints : documentPoints))
                    ept_fuzz::Fail("a face corner names a point the document does not hold");
        for (const app::scene::Face& face : app::scene::Faces(object)) {
            if (face.textureCorners.empty()) continue;
            if (face.textureCorners.size() != face.corners.size() || !face.local)
                ept_fuzz::Fail("texture corners that are not one per corner of a local face");
            for (int32_t texture : face.textureCorners)
                if (texture < 0 ||
                    static_cast<std::size_t>(texture) >= app::scene::TextureCoordinates(object).size())
                    ept_fuzz::Fail("a texture corner names a texture coordinate the object does not hold");
        }
    }
    const std::vector<EptObject*> objects = app::scene::Objects(document);
    if (app::scene::ActiveObject(document) != (objects.empty() ? nullptr : objects.front()))
        ept_fuzz::Fail("the active object is not the first");
}

void AppendLittle(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The point file of the points, as the format lays it out.
std::string PointFileBytes(const std::vector<EptPoint>& points) {
    std::string bytes;
    AppendLittle(bytes, static_cast<uint32_t>(points.size()));
    for (const EptPoint& p : points)
        for (float value : {p.x, p.y, p.z}) AppendLittle(bytes, std::bit_cast<uint32_t>(value));
    return bytes;
}

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int FuzzObjDocument(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    const std::string file = ept_fuzz::WriteInput("source/input.obj", data, size).string();
    const std::filesystem::path pointFile = ept_fuzz::WorkFolder() / "target" / "input.ept";
    std::filesystem::create_directories(pointFile.parent_path());
    std::filesystem::remove(pointFile);

    // The document as the module receives it, checked before the module sees it.
    bool loaded = false;
    std::vector<EptPoint> firstObjectPoints;
    app::ObserveDocumentLoads([&](const std::string&, EptDocument* document, const std::string&) {
        if (!document) return;
        loaded = true;
        CheckDocument(document);
        const std::vector<EptObject*> objects = app::scene::Objects(document);
        if (!objects.empty()) firstObjectPoints = app::scene::Points(objects.front());
    });
    {
        ept::ConverterDialog converter;
        converter.targetFolder = host::Path(host::Text(pointFile.parent_path().c_str()));
        converter.ConvertFile(host::Path(host::Text(file.c_str())));
    }
    app::ObserveDocumentLoads(nullptr);

    // The converter writes nothing for a first object without points, as for a file that did not load.
    const bool written = std::filesystem::exists(pointFile);
    if (written != (loaded && !firstObjectPoints.empty()))
        ept_fuzz::Fail(written ? "a point file without a loaded first object with points"
                               : "no point file for a first object with points");
    if (written && FileBytes(pointFile) != PointFileBytes(firstObjectPoints))
        ept_fuzz::Fail("the point file does not hold the first object's points");
    return 0;
}

EPT_FUZZ_TARGET(FuzzObjDocument)
