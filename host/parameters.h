// Parameter containers of animation nodes: the host owns them and every value in them.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"
#include "host/text.h"

namespace host {

EptParameters* GetNodeParameters(EptNode* node);  // null when the node has none

// Empty when absent or no container.
Text GetTextParameter(EptParameters* parameters, int32_t id);
// The same value as a path, without a text between where the host's table offers that (7503).
Path GetPathParameter(EptParameters* parameters, int32_t id);
// The host copies the value; false for no container.
bool SetTextParameter(EptParameters* parameters, int32_t id, const Text& value);

// The first-level parameter id a parameter-command message is about; 0 when the host cannot tell.
int32_t GetMessageParameterId(void* messageData);

}  // namespace host
