/*
 * Turns the host's plain C calls on an untyped command pointer into virtual calls on CommandBase,
 * so a command answers with its own override or else with the base's default.
 */
#include "sources/command_base.h"

namespace ept {

extern "C" int32_t CommandRunEntry(void* command, EptDocument* document) {
    return FromHost<CommandBase>(command)->Run(document);
}

extern "C" int32_t CommandQueryStateEntry(void* command, EptDocument* document) {
    return FromHost<CommandBase>(command)->QueryState(document);
}

extern "C" int32_t CommandRestoreEntry(void* command, void* hostData) {
    return FromHost<CommandBase>(command)->Restore(hostData);
}

extern "C" void CommandIgnoreValueEntry(void* command, intptr_t value) {
    FromHost<CommandBase>(command)->IgnoreValue(value);
}

}  // namespace ept
