// Documents: the scenes the host holds, and the few document values the module reads.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"

namespace host {

EptObject* GetActiveObject(EptDocument* document);  // null when none or no document
EptObject* GetFirstObject(EptDocument* document);   // null when none or no document

// Where the document lives (value 1012); empty when absent or never saved.
Path GetDocumentPath(EptDocument* document);

// Frames per second (value 1001); 0 when absent or no document.
int32_t GetDocumentFrameRate(EptDocument* document);

// A new document loaded from file, for the caller to free with FreeDocument; null leaves nothing.
EptDocument* LoadDocument(const Path& file);
void FreeDocument(EptDocument* document);  // null ignored

}  // namespace host
