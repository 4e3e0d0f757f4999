/*
 * Walks the plug-in rows and lets each row's own step register it with the host. A command step
 * creates one object and hands it over; an animator step registers three node types under one id
 * and name, each built from a shared table of differences. Both look up the name first, so the
 * module's resources must be loaded by then: without them every name is empty, and rows are
 * skipped while the result is still true.
 */
#include "sources/registration.h"

#include "host/description.h"
#include "host/register_plugin.h"
#include "host/text.h"
#include "sources/main.h"

namespace ept {
namespace {

// How the three point-cache types differ at registration.
struct NodeKind {
    int32_t kind;
    const char* description;      // empty: none
    // Keeps the key's and the sequence's descriptions apart, as both types share one plug-in id.
    int32_t descriptionIdOffset;  // added to the plug-in id
    uintptr_t hasParameters;
    bool evaluates;
    // Picks this kind's entry out of whichever PointCacheTypes the row points to.
    NodeType PointCacheTypes::*type;
};

constexpr NodeKind NodeKinds[] = {
    {EPT_KIND_KEY, "KEanimator", 0, 1, false, &PointCacheTypes::key},
    {EPT_KIND_SEQUENCE, "SEanimator", 500000000, 1, false, &PointCacheTypes::sequence},
    {EPT_KIND_TRACK, "", 0, 0, true, &PointCacheTypes::track},
};

EptNodeTypeRecord NodeTypeRecord(const NodeType& type, const NodeKind& kind) {
    const NodeOperations& op = *type.operations;
    // Starts zeroed, so Evaluate stays null for keys and sequences.
    EptNodeTypeRecord record{};
    record.Destroy = op.destroy;
    record.hasParameters = kind.hasParameters;
    record.Allocate = type.allocator;
    record.Initialize = op.initialize;
    record.Ignore2 = op.ignore2;
    record.AnswerOne3 = op.answerOne3;
    record.AnswerOne4 = op.answerOne4;
    record.HandleMessage = op.handleMessage;
    record.AnswerOne6 = op.answerOne6;
    record.Ignore7 = op.ignore7;
    record.AnswerZero8 = op.answerZero8;
    record.AnswerZero9 = op.answerZero9;
    record.AnswerZero10 = op.answerZero10;
    record.AnswerOne11 = op.answerOne11;
    record.AnswerOne12 = op.answerOne12;
    record.AnswerOne13 = op.answerOne13;
    if (kind.evaluates) record.Evaluate = op.evaluate;
    return record;
}

}  // namespace

bool RegisterCommand(const PluginRow& row) {
    const host::Text name = GetModuleString(row.nameId);
    if (name.IsEmpty()) return true;
    CommandBase* const command = row.makeCommand();
    if (!command) return false;

    // The record carries only this text's handle, so the text has to live until RegisterPlugin
    // returns.
    const host::Text secondText;
    EptCommandRecord record{};
    record.Destroy = PluginObjectDestroy;
    record.object = ToHost(command);
    record.secondText = secondText.Handle();
    record.Run = CommandRunEntry;
    record.QueryState = CommandQueryStateEntry;
    record.Restore = CommandRestoreEntry;
    record.IgnoreValue = CommandIgnoreValueEntry;
    // Once accepted, the object is the host's to end through Destroy.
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
        // The description goes in before its type, and the track's empty one skips this call. If
        // the sequence fails here, the key stays registered and the track is never tried.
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
