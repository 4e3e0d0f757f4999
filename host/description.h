// Parameter descriptions, registered through the host's description service.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace host {

// Registers the description resource `name` of resources under id. False when the host refuses it,
// lacks it, or has no description service.
bool RegisterDescription(int32_t id, const char* name, EptResources* resources);

}  // namespace host
