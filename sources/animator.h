// The point-cache node types: keys that name one point file each, the sequence that holds them and
// names their folder, and the track that plays them back by blending the points of two keys.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"
#include "host/text.h"
#include "sources/node_base.h"
#include "sources/registration.h"
#include "sources/stack.h"

namespace ept {

// The plug-in id the three types share, under which the track filler asks for new nodes.
inline constexpr int32_t PointCachePluginId = 1002489;

// Parameters of keys and sequences, held in the host's containers.
inline constexpr int32_t PathParameter = 1000;    // key: a point file's name; sequence: its folder
inline constexpr int32_t BrowseParameter = 1001;  // a press opens a chooser for PathParameter

// One key's point file as a track holds it: the full path last asked for, and the points read from
// it. The points are empty when the path is, or when that file could not be read.
class PointSlot {
public:
    // Makes the slot hold the file that key names in sequence's folder, or where the host's search
    // from the document finds it (and then sequence's folder becomes that file's). Reads only when
    // the path differs from the one held. A node without a parameter container reads as empty text.
    // loadedLater, when given, is the other slot of the track, loaded right after this one: when it
    // holds points of the very path asked for, the two slots trade files instead of reading again.
    void LoadKey(EptNode* key, EptNode* sequence, EptDocument* document, PointSlot* loadedLater = nullptr);

    // Exchanges path and points with other, block and all.
    void TradeFiles(PointSlot& other);

    host::Path path;
    Stack<Point> points;
};

class AnimatorKey : public NodeBase {
public:
    int32_t Initialize(EptNode* node) override;
    // 18 on BrowseParameter: the user picks a point file; 20: a name without suffix "ept" is dropped.
    int32_t HandleMessage(EptNode* node, int32_t code, void* data) override;
};

class AnimatorSequence : public NodeBase {
public:
    int32_t Initialize(EptNode* node) override;
    // 18 on BrowseParameter: the user picks the keys' folder.
    int32_t HandleMessage(EptNode* node, int32_t code, void* data) override;
};

class AnimatorTrack : public NodeBase {
public:
    // Loads the keys given into their slots and writes one file's points or the blend of both into
    // object, when every file used has exactly the object's point count. Answers 1 always.
    int32_t Evaluate(EptDocument* document, EptObject* object, EptNode* sequence, float x, EptNode* firstKey,
                     EptNode* secondKey) override;

    // Destroyed second slot first: members go in reverse order.
    PointSlot first;
    PointSlot second;
};

// Writes text into node's PathParameter; nothing without a node or its container.
void SetPathParameter(EptNode* node, const host::Text& text);

// The allocators handed to the host: a new object, or null when the host gives no memory.
void* AllocAnimatorKey();
void* AllocAnimatorSequence();
void* AllocAnimatorTrack();

// The three types as registration takes them.
extern const PointCacheTypes PointCacheNodeTypes;

}  // namespace ept
