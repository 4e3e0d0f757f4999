// The ABI header on its own, as strict C++.
#include "host/host_api.h"

// The same layout checks and entry call as C++, where a mismatch stops the build.
static_assert(sizeof(EptCommandRecord) == EPT_COMMAND_RECORD_SLOTS * sizeof(uintptr_t));
static_assert(sizeof(EptNodeTypeRecord) == EPT_NODE_RECORD_SLOTS * sizeof(uintptr_t));
static_assert(offsetof(EptHostInterface, version) == 0);
static_assert(sizeof(EptPoint) == 3 * sizeof(float));

int32_t CheckEntry(EptModuleMain entry, const EptHostInterface* table);
int32_t CheckEntry(EptModuleMain entry, const EptHostInterface* table) {
    // C++ turns no pointer into an integer by itself, hence the cast; the version is read before
    // entry runs.
    return table->version >= EPT_MINIMUM_INTERFACE_VERSION
               ? entry(EPT_ACTION_START, reinterpret_cast<intptr_t>(table), 0, "")
               : 0;
}
