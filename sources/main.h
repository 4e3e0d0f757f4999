// The module's entry point and the module-wide state the plug-ins read.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/text.h"

// The one symbol the module file exports: the host drives the module's life through it.
extern "C" __attribute__((visibility("default"))) int32_t module_main(int32_t action, intptr_t first,
                                                                      intptr_t second, const char* third);

namespace ept {

// The text of the module's resource string id; empty while its resources are not loaded.
host::Text GetModuleString(int32_t id);

// The module's loaded resources, for dialog layouts and descriptions; null while none are loaded.
EptResources* ModuleResourceHandle();

}  // namespace ept
