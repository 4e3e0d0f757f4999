// OBJ files as the module's converter meets them: the input is the file, loaded by the host as a
// document through the LoadDocument entry the module calls. A document that loads must hold
// nothing the loader promises to refuse.
#include <string>

#include "fuzz/fuzz_target.h"
#include "host/document.h"
#include "host/path.h"
#include "host/text.h"
#include "hostapp/scene.h"

namespace {

// Every face corner names a point of its own object or, when not local, of the document.
void CheckDocument(EptDocument* document) {
    std::size_t documentPoints = 0;
    for (EptObject* object : hostapp::scene::Objects(document))
        documentPoints += hostapp::scene::Points(object).size();
    for (EptObject* object : hostapp::scene::Objects(document)) {
        const std::size_t ownPoints = hostapp::scene::Points(object).size();
        for (const hostapp::scene::Face& face : hostapp::scene::Faces(object))
            for (int32_t corner : face.corners)
                if (corner < 0 ||
                    static_cast<std::size_t>(corner) >= (face.local ? ownPoints : documentPoints))
                    ept_fuzz::Fail("a face corner names a point the document does not hold");
    }
    if (host::GetFirstObject(document) != host::GetActiveObject(document))
        ept_fuzz::Fail("the active object is not the first");
}

}  // namespace

int FuzzObjDocument(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    const std::string file = ept_fuzz::WriteInput("input.obj", data, size).string();
    {
        const host::Path path{host::Text(file.c_str())};
        EptDocument* document = host::LoadDocument(path);
        if (document) {
            CheckDocument(document);
            // The converter's step on the loaded document goes here once it is in the module.
            host::FreeDocument(document);
        }
    }
    return 0;
}

EPT_FUZZ_TARGET(FuzzObjDocument)
