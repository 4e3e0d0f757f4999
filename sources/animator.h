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

// Where a track's keys find their files during one evaluation: the sequence, its folder as read at
// the start (and as a search moves it), and the document a search starts from.
struct KeyPlace {
    EptNode* sequence;
    host::Path folder;
    EptDocument* document;
    bool moved = false;  // a search has moved the folder to where it found a key's file
};

// The point file a key asks for: the key's name in the sequence's folder, or where the host's search
// from the document finds it.
struct KeyFile {
    bool named = false;  // the key has a file name; without one, name and full are empty
    host::Path name;
    host::Path full;
    bool stamped = false;  // the host told the file's stamp: it is there, and stamp says which it is
    EptFileStamp stamp{};
};

// The file key names, joined to place's folder; nothing is asked of the disk. A node without a
// parameter container reads as empty text.
KeyFile JoinKeyFile(EptNode* key, const KeyPlace& place);

// The existence test of file and, for a file that is not there, the search: a find names the file
// found, and its folder becomes place's and the sequence's. A miss leaves full as joined.
void CheckKeyFile(KeyFile& file, KeyPlace& place);

// One key's point file as a track holds it: the full path last asked for, and the points read from
// it. The points are empty when the path is, or when that file could not be read.
class PointSlot {
public:
    // Makes the slot hold file, checked. Reads only when its path differs from the one held; a key
    // without a name empties the slot. playedCount is the count the track plays the points at.
    void Load(const KeyFile& file, int32_t playedCount);

    // Load of a file that neither slot holds, unchecked: the open is its existence test, and only an
    // open that fails checks it (and searches) before the read Load makes. From 7503 on.
    void LoadAtOnce(KeyFile& file, KeyPlace& place, int32_t playedCount);

    // Whether the slot holds points read from file as it is now on the disk: the same path and
    // stamp. Never under a host that tells no stamps.
    bool Holds(const KeyFile& file) const;

    // Gives up the path, keeping the block for the next read over it: the slot's points are then of a
    // file it no longer names, so the next Load reads. Only between a trade and that Load.
    void Forget();

    // Exchanges path, stamp and points with other, block and all.
    void TradeFiles(PointSlot& other);

    host::Path path;
    Stack<Point> points;
    bool stamped = false;  // stamp is the file's at path, taken before it was read
    EptFileStamp stamp{};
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

private:
    // A slot about to read a file that the other slot holds unchanged, and no longer needs, takes it
    // over instead: time passing a key forward hands the first slot the second's file, backward the
    // second slot the first's.
    void TradeWhereHeld(const KeyFile& firstFile, const KeyFile& secondFile);

    // Whether file, neither slot's, is read without an existence test of its own (LoadAtOnce).
    bool ReadsAtOnce(const KeyFile& file) const;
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
