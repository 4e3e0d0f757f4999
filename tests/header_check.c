/* The ABI header on its own, as strict C. */
#include "host/host_api.h"

/* Compiling is the test: the asserts pin the record sizes, the version's place and the point
   layout, and CheckEntry uses the entry and table types from C. */
_Static_assert(sizeof(EptCommandRecord) == EPT_COMMAND_RECORD_SLOTS * sizeof(uintptr_t), "command record");
_Static_assert(sizeof(EptNodeTypeRecord) == EPT_NODE_RECORD_SLOTS * sizeof(uintptr_t), "node-type record");
_Static_assert(offsetof(EptHostInterface, version) == 0, "the version is the first word of the table");
_Static_assert(sizeof(EptPoint) == 3 * sizeof(float), "points are three floats");

int32_t CheckEntry(EptModuleMain entry, const EptHostInterface* table);
int32_t CheckEntry(EptModuleMain entry, const EptHostInterface* table) {
    /* A table below the minimum version answers 0 without calling entry. */
    return table->version >= EPT_MINIMUM_INTERFACE_VERSION ? entry(EPT_ACTION_START, (intptr_t)table, 0, "")
                                                           : 0;
}
