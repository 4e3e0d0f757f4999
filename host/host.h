// The module's one link to the host: the interface table received with the first start.
#pragma once

#include "host/host_api.h"

namespace host {

// Remembers the table every module-side call goes through. The module binds it on the first start;
// tests that drive module code directly bind the host's table themselves.
void BindInterface(const EptHostInterface* table);

// The bound table. Only valid after BindInterface with a non-null table.
const EptHostInterface& Interface();

}  // namespace host
