/*
 * Loads, reads and frees resource sets through the host's function table; strings are looked up
 * between LoadResources and FreeResources.
 */
#include "host/resource_files.h"

namespace host {

EptResources* LoadResources(const Path& folder) { return Interface().LoadResources(folder.Handle()); }

void FreeResources(EptResources* resources) { Interface().FreeResources(resources); }

Text GetResourceString(EptResources* resources, int32_t id) {
    Text text;
    Interface().GetResourceString(resources, id, text.Handle());
    return text;
}

}  // namespace host
