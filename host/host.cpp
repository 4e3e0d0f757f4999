/*
 * Keeps the one table pointer that Interface() dereferences unchecked, so BindInterface must run
 * first.
 */
#include "host/host.h"

namespace host {
namespace {
const EptHostInterface* boundTable = nullptr;
}

void BindInterface(const EptHostInterface* table) { boundTable = table; }

const EptHostInterface& Interface() { return *boundTable; }

}  // namespace host
