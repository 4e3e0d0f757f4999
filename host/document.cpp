/*
 * Passes document requests straight to the host's table, null documents included, and keeps no
 * state of its own.
 */
#include "host/document.h"

namespace host {

EptObject* GetActiveObject(EptDocument* document) { return Interface().GetActiveObject(document); }

EptObject* GetFirstObject(EptDocument* document) { return Interface().GetFirstObject(document); }

Path GetDocumentPath(EptDocument* document) {
    Path path;
    // The host fills path through its handle; when it writes nothing, the default-constructed path
    // is returned.
    Interface().GetDocumentPath(document, path.Handle());
    return path;
}

int32_t GetDocumentFrameRate(EptDocument* document) { return Interface().GetDocumentFrameRate(document); }

EptDocument* LoadDocument(const Path& file) {
    return Interface().LoadDocument(file.Handle(), EPT_LOAD_DOCUMENT);
}

void FreeDocument(EptDocument* document) { Interface().FreeDocument(document); }

}  // namespace host
