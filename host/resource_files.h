// Resource files: strings, dialog layouts and parameter descriptions, looked up by id or name.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"
#include "host/text.h"

namespace host {

// The resources of folder, for the caller to free with FreeResources; null when unreadable.
EptResources* LoadResources(const Path& folder);
void FreeResources(EptResources* resources);  // null ignored

// Empty when the string is absent.
Text GetResourceString(EptResources* resources, int32_t id);

}  // namespace host
