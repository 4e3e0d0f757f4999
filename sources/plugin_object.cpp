#include "sources/plugin_object.h"

#include "host/host_api.h"
#include "host/module_memory.h"

namespace ept {

extern "C" void PluginObjectDestroy(void* object, int32_t flags) {
    if (!object) return;
    PluginObject* plugin = FromHost<PluginObject>(object);
    void* const block = dynamic_cast<void*>(plugin);  // the whole object's block, not its base
    plugin->~PluginObject();
    if (flags & EPT_NODE_DESTROY_FREE) host::FreeMemory(block);
}

}  // namespace ept
