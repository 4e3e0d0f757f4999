#include "sources/registration.h"

#include "host/description.h"
#include "host/register_plugin.h"
#include "host/text.h"
#include "sources/main.h"

namespace ept {
namespace {

template <class Entry>
uintptr_t Slot(Entry* entry) {
    return reinterpret_cast<uintptr_t>(entry);
}

// How the three point-cache types differ at registration.
struct NodeKind {
    int32_t kind;
    const char* description;      // empty: none
    int32_t descriptionIdOffset;  // added to the plug-in id
    uintptr_t hasParameters;
    bool evaluates;
    NodeType PointCacheTypes::*type;
};

constexpr NodeKind NodeKinds[] = {
    {EPT_KIND_KEY, "KEanimator", 0, 1, false, &PointCacheTypes::key},
    {EPT_KIND_SEQUENCE, "SEanimator", 500000000, 1, false, &PointCacheTypes::sequence},
    {EPT_KIND_TRACK, "", 0, 0, true, &PointCacheTypes::track},
};

EptNodeTypeRecord NodeTypeRecord(const NodeType& type, const NodeKind& kind) {
    const NodeOperations& op = *type.operations;
    EptNodeTypeRecord record{};
    record.slot[EPT_NODE_SLOT_INFO] = 0;
    record.slot[EPT_NODE_SLOT_DESTROY] = Slot(op.destroy);
    record.slot[EPT_NODE_SLOT_HAS_PARAMETERS] = kind.hasParameters;
    record.slot[EPT_NODE_SLOT_ALLOCATOR] = Slot(type.allocator);
    // The host's order of the operations, not their numbers'.
    const uintptr_t operations[EPT_NODE_OPERATION_SLOTS] = {
        Slot(op.initialize),  Slot(op.operation2),    Slot(op.operation3),  Slot(op.operation4),
        Slot(op.operation6),  Slot(op.handleMessage), Slot(op.operation8),  Slot(op.operation7),
        Slot(op.operation10), Slot(op.operation11),   Slot(op.operation13), Slot(op.operation12),
        Slot(op.operation9),
    };
    for (int i = 0; i < EPT_NODE_OPERATION_SLOTS; ++i) {
        record.slot[EPT_NODE_SLOT_OPERATIONS + i] = operations[i];
    }
    if (kind.evaluates) record.slot[EPT_NODE_SLOT_EVALUATE] = Slot(op.evaluate);
    return record;
}

}  // namespace

bool RegisterCommand(const PluginRow& row) {
    const host::Text name = GetModuleString(row.nameId);
    if (name.IsEmpty()) return true;
    CommandBase* const command = row.makeCommand();
    if (!command) return false;

    const host::Text secondText;
    EptCommandRecord record{};
    record.slot[EPT_COMMAND_SLOT_INFO] = 0;
    record.slot[EPT_COMMAND_SLOT_DESTROY] = Slot(PluginObjectDestroy);
    record.slot[EPT_COMMAND_SLOT_OBJECT] = reinterpret_cast<uintptr_t>(ToHost(command));
    record.slot[EPT_COMMAND_SLOT_SECOND_TEXT] = reinterpret_cast<uintptr_t>(secondText.Handle());
    record.slot[EPT_COMMAND_SLOT_ZERO] = 0;
    record.slot[EPT_COMMAND_SLOT_RUN] = Slot(CommandRunEntry);
    record.slot[EPT_COMMAND_SLOT_QUERY_STATE] = Slot(CommandQueryStateEntry);
    record.slot[EPT_COMMAND_SLOT_RESTORE] = Slot(CommandRestoreEntry);
    record.slot[EPT_COMMAND_SLOT_FOURTH] = Slot(CommandFourthEntry);
    if (host::RegisterPlugin(EPT_KIND_COMMAND, row.pluginId, name, record)) return true;
    // Refused, the host keeps nothing of it: the object would be no one's.
    PluginObjectDestroy(ToHost(command), EPT_NODE_DESTROY_FREE);
    return false;
}

bool RegisterAnimator(const PluginRow& row) {
    const host::Text name = GetModuleString(row.nameId);
    if (name.IsEmpty()) return true;
    // A failure ends the step; the types registered before it stay registered.
    for (const NodeKind& kind : NodeKinds) {
        if (kind.description[0] != '\0' &&
            !host::RegisterDescription(row.pluginId + kind.descriptionIdOffset, kind.description,
                                       ModuleResourceHandle())) {
            return false;
        }
        const EptNodeTypeRecord record = NodeTypeRecord(row.nodeTypes->*kind.type, kind);
        if (!host::RegisterPlugin(kind.kind, row.pluginId, name, record)) return false;
    }
    return true;
}

bool RegisterPlugins(std::span<const PluginRow> rows) {
    for (const PluginRow& row : rows) {
        if (!row.step(row)) return false;
    }
    return true;
}

}  // namespace ept
