// Animation nodes: tracks hold sequences, sequences hold keys. A node the module allocates is its
// own until inserted; after a successful insert the host owns it.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/time_value.h"

namespace host {

// What the host sends to keys and sequences through their message operation.
inline constexpr int32_t ParameterCommandMessage = EPT_NODE_MESSAGE_PARAMETER_COMMAND;
inline constexpr int32_t CheckValuesMessage = EPT_NODE_MESSAGE_CHECK;

EptNode* GetKeySequence(EptNode* key);  // null when the key is in no sequence

// New nodes of the types registered under pluginId; null when not registered or no memory.
EptNode* AllocateTrack(int32_t pluginId);
EptNode* AllocateSequence(int32_t pluginId);
EptNode* AllocateKey(int32_t pluginId);

bool SetSequenceStart(EptNode* sequence, TimeValue time);
bool SetSequenceEnd(EptNode* sequence, TimeValue time);
bool SetKeyTime(EptNode* key, TimeValue time);

bool InsertKey(EptNode* sequence, EptNode* key);
bool InsertSequence(EptNode* track, EptNode* sequence);
bool InsertTrack(EptObject* object, EptNode* track);

// Frees a node that was never inserted, with its children; null ignored.
void FreeNode(EptNode* node);

}  // namespace host
