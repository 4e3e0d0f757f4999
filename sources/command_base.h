// CommandBase: the base of the module's commands, and the entries through which the host calls them.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "sources/plugin_object.h"

namespace ept {

// The state of a command that can run now; 0 when it cannot.
inline constexpr int32_t CommandEnabled = EPT_COMMAND_ENABLED;

class CommandBase : public PluginObject {
public:
    // The user invoked the command on document.
    virtual int32_t Run(EptDocument*) { return 1; }
    // Whether the command can run now.
    virtual int32_t QueryState(EptDocument*) { return CommandEnabled; }
    // The host hands back a value of its own, with which a command brings back its window.
    virtual int32_t Restore(void*) { return 1; }
    // The host's fourth call, whose meaning it keeps to itself; no command of the module has a use
    // for it.
    virtual void IgnoreValue(intptr_t) {}
};

extern "C" int32_t CommandRunEntry(void* command, EptDocument* document);
extern "C" int32_t CommandQueryStateEntry(void* command, EptDocument* document);
extern "C" int32_t CommandRestoreEntry(void* command, void* hostData);
extern "C" void CommandIgnoreValueEntry(void* command, intptr_t value);

}  // namespace ept
