// Plug-in registration: the host copies the name and the record during the call and keeps no
// pointer into either.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/text.h"

namespace host {

// True when the host accepts the plug-in.
bool RegisterPlugin(int32_t kind, int32_t pluginId, const Text& name, const EptCommandRecord& record);
bool RegisterPlugin(int32_t kind, int32_t pluginId, const Text& name, const EptNodeTypeRecord& record);

}  // namespace host
