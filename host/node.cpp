/*
 * Hands node calls from the module to the host's function table, turning the host's integer
 * answers into bool. A track is built from calls that depend on each other: allocate the nodes,
 * set their times, then insert keys, sequences and the track into their parents. A false answer
 * from an insert leaves the node with the caller, who then needs FreeNode.
 */
#include "host/node.h"

#include "host/host.h"

namespace host {

EptNode* GetKeySequence(EptNode* key) { return Interface().GetKeySequence(key); }

EptNode* AllocateTrack(int32_t pluginId) { return Interface().AllocateTrack(pluginId); }

EptNode* AllocateSequence(int32_t pluginId) { return Interface().AllocateSequence(pluginId); }

EptNode* AllocateKey(int32_t pluginId) { return Interface().AllocateKey(pluginId); }

bool SetSequenceStart(EptNode* sequence, TimeValue time) {
    return Interface().SetSequenceStart(sequence, time) != 0;
}

bool SetSequenceEnd(EptNode* sequence, TimeValue time) {
    return Interface().SetSequenceEnd(sequence, time) != 0;
}

bool SetKeyTime(EptNode* key, TimeValue time) { return Interface().SetKeyTime(key, time) != 0; }

bool InsertKey(EptNode* sequence, EptNode* key) { return Interface().InsertKey(sequence, key) != 0; }

bool InsertSequence(EptNode* track, EptNode* sequence) {
    // The insertion mode is fixed here, so callers cannot choose another.
    return Interface().InsertSequence(track, sequence, EPT_INSERT_SEQUENCE) != 0;
}

bool InsertTrack(EptObject* object, EptNode* track) { return Interface().InsertTrack(object, track) != 0; }

void FreeNode(EptNode* node) { Interface().FreeNode(node); }

}  // namespace host
