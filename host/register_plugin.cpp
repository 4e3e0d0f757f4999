/*
 * Registers commands and node types with the host through one shared helper, which adds the API
 * version constant. The overloads limit callers to the two record types.
 */
#include "host/register_plugin.h"

namespace host {
namespace {

bool Register(int32_t kind, int32_t pluginId, const Text& name, const void* record, int32_t size) {
    return Interface().RegisterPlugin(EPT_REGISTER_API, kind, pluginId, name.Handle(), record, size) != 0;
}

}  // namespace

bool RegisterPlugin(int32_t kind, int32_t pluginId, const Text& name, const EptCommandRecord& record) {
    // The size is taken here, where the record's type is still known; Register sees only an
    // untyped pointer.
    return Register(kind, pluginId, name, &record, sizeof record);
}

bool RegisterPlugin(int32_t kind, int32_t pluginId, const Text& name, const EptNodeTypeRecord& record) {
    return Register(kind, pluginId, name, &record, sizeof record);
}

}  // namespace host
