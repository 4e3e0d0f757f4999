// The host's plug-in registry: the records the module registers, the description service, and the
// calls through which the host runs the registered commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/services/resources.h"
#include "host/host_api.h"

namespace app::registry {

struct PluginInfo {
    int32_t kind;
    int32_t id;
    std::string name;
};

struct DescriptionInfo {
    int32_t id;
    resources::Description description;  // copied from the resources it was registered from
};

// Registered plug-ins and descriptions, in registration order.
std::vector<PluginInfo> Plugins();
std::vector<DescriptionInfo> Descriptions();

// The host's copies of the records, valid until ResetRegistry.
// Null when nothing is registered under that kind and id.
const EptCommandRecord* CommandRecord(int32_t id);
const EptNodeTypeRecord* NodeTypeRecord(int32_t kind, int32_t id);

// The address of the entry of node operation `operation` (1 to 13, as the operation tables number them).
// 0 for an operation outside 1 to 13.
uintptr_t NodeOperationEntry(const EptNodeTypeRecord& record, int operation);

// Test controls: refuses the n-th RegisterPlugin call from now (1: the next); 0 cancels.
void RefuseRegistration(int n);
void RefuseDescriptions(bool refuse);
void RemoveDescriptionLibrary(bool removed);  // FindLibrary then answers null

// Runs a registered command through its record.
// nullopt when no command object is registered (or left) under that id.
std::optional<int32_t> RunCommand(int32_t id, EptDocument* document);
std::optional<int32_t> QueryCommandState(int32_t id, EptDocument* document);
std::optional<int32_t> RestoreCommand(int32_t id, void* hostData);

// Destroys every command object still held (EPT_NODE_DESTROY_FREE), as a host does before the end.
// The registrations stay listed; their commands no longer run.
void DestroyCommandObjects();

}  // namespace app::registry
