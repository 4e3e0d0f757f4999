// Registration of the module's plug-ins: one row a plug-in, registered in table order, stopping at
// the first failure.
#pragma once

#include <cstdint>
#include <span>

#include "host/module_memory.h"
#include "sources/allocation_sites.h"
#include "sources/command_base.h"
#include "sources/node_base.h"

namespace ept {

// One node type of the point cache: how the host makes its objects, and its operations.
struct NodeType {
    EptNodeAllocator allocator;
    const NodeOperations* operations;
};

// The three types that share one plug-in id and one name.
struct PointCacheTypes {
    NodeType key;
    NodeType sequence;
    NodeType track;
};

struct PluginRow;
using RegisterStep = bool (*)(const PluginRow& row);

struct PluginRow {
    RegisterStep step;  // RegisterCommand or RegisterAnimator
    int32_t pluginId;
    int32_t nameId;                    // resource string; an empty name skips the row
    CommandBase* (*makeCommand)();     // commands: the one object, null when memory is short
    const PointCacheTypes* nodeTypes;  // point-cache types
};

// Each answers true when the plug-in is registered or skipped.
bool RegisterCommand(const PluginRow& row);
bool RegisterAnimator(const PluginRow& row);

// True when every row registered or was skipped; rows after a failed one are not attempted.
bool RegisterPlugins(std::span<const PluginRow> rows);

template <class Command, const AllocationSite& Site>
CommandBase* MakeCommand() {
    return host::New<Command>(Site.sourceFile, Site.line);
}

template <class Command, const AllocationSite& Site>
constexpr PluginRow CommandRow(int32_t pluginId, int32_t nameId) {
    return PluginRow{RegisterCommand, pluginId, nameId, MakeCommand<Command, Site>, nullptr};
}

constexpr PluginRow AnimatorRow(int32_t pluginId, int32_t nameId, const PointCacheTypes& types) {
    return PluginRow{RegisterAnimator, pluginId, nameId, nullptr, &types};
}

}  // namespace ept
