// The host's scene: documents holding trees of objects, their points and faces, and the animation
// nodes (tracks, sequences, keys) whose data objects the module's node types make.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/formats/face_statement.h"
#include "app/formats/texture_coordinate.h"
#include "host/host_api.h"

namespace app::scene {

// One face of a mesh, as the points it joins: indices into the object's own points when `local`.
// A face that reaches into other objects' points counts all points of the document, in object order.
// Texture coordinates go with the face for the files written of it; the module sees none of them.
struct Face {
    std::vector<int32_t> corners;
    bool local = true;
    std::vector<int32_t> textureCorners;  // empty, or one per corner into the object's texture coordinates
};

}  // namespace app::scene

// A parameter container: parameter id to text (UTF-8).
struct EptParameters_ {
    std::map<int32_t, std::string> texts;
};

// An animation node. Its data object comes from the node type's allocator; the node copies the
// type's record so it can still reach its entries after the registry forgets the type.
struct EptNode_ {
    EptNode_(int32_t kind, int32_t pluginId, const EptNodeTypeRecord& record);
    ~EptNode_();  // destroys the children, then the data object through the type's destroy entry
    EptNode_(const EptNode_&) = delete;
    EptNode_& operator=(const EptNode_&) = delete;

    int32_t kind;  // EPT_KIND_TRACK, EPT_KIND_SEQUENCE or EPT_KIND_KEY
    int32_t pluginId;
    EptNodeTypeRecord record;
    void* object = nullptr;
    std::unique_ptr<EptParameters_> parameters;       // keys and sequences only
    EptNode_* parent = nullptr;                       // the sequence of a key, the track of a sequence
    std::vector<std::unique_ptr<EptNode_>> children;  // sequences of a track, keys of a sequence
    // Sequences: the children in the one key order (key_order.h), when keysInOrder says they are.
    std::vector<EptNode_*> keysInTimeOrder;
    bool keysInOrder = true;
    std::size_t insertedAs = 0;  // keys: the place among the sequence's children
    std::size_t looseAt = 0;     // while loose: the place in the scene's list of loose nodes
    EptTime time{0.0f, 1.0f};    // keys
    EptTime start{0.0f, 1.0f};   // sequences
    EptTime end{0.0f, 1.0f};
    int32_t insertFlags = 0;  // as given to InsertSequence
};

struct EptObject_ {
    int32_t type = 0;
    std::string name;
    std::vector<EptPoint> points;
    std::vector<app::scene::Face> faces;
    std::vector<app::TextureCoordinate> textureCoordinates;  // of the faces, for the files written of them
    std::vector<app::FaceStatement> faceStatements;          // the OBJ file's materials, groups, smoothing
    EptObject_* nextSibling = nullptr;
    std::vector<std::unique_ptr<EptObject_>> children;
    std::vector<std::unique_ptr<EptNode_>> tracks;  // after the children, so destroyed before them
};

struct EptDocument_ {
    std::string path;                                  // value 1012; empty for a document never saved
    int32_t frameRate = 30;                            // value 1001, always above 0
    std::vector<std::unique_ptr<EptObject_>> objects;  // the top level
    EptObject_* active = nullptr;
    // Of a document made from an OBJ file: the material libraries it names (absolute paths), and
    // whether it held several objects, which the frames played of it then hold together as well.
    std::vector<std::string> materialLibraries;
    bool objectsOfOneFile = false;
};

namespace app::scene {

// The nodes an object or node owns, in order, as borrowed pointers: valid while the list is unchanged,
// as a reference to a vector would be. Copy it into a vector to hold it across changes.
// Its iterator and members have the standard containers' names, which range-for and the algorithms
// look for.
// NOLINTBEGIN(readability-identifier-naming)
class NodeList {
public:
    using Owned = std::vector<std::unique_ptr<EptNode_>>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EptNode*;
        using difference_type = std::ptrdiff_t;
        using pointer = EptNode* const*;
        using reference = EptNode*;

        const_iterator() = default;
        explicit const_iterator(Owned::const_iterator at) : at_(at) {}
        EptNode* operator*() const { return at_->get(); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        bool operator==(const const_iterator&) const = default;

    private:
        Owned::const_iterator at_;
    };
    using iterator = const_iterator;
    using value_type = EptNode*;

    explicit NodeList(const Owned& nodes) : nodes_(&nodes) {}
    const_iterator begin() const { return const_iterator(nodes_->begin()); }
    const_iterator end() const { return const_iterator(nodes_->end()); }
    std::size_t size() const { return nodes_->size(); }
    bool empty() const { return nodes_->empty(); }
    EptNode* operator[](std::size_t index) const { return (*nodes_)[index].get(); }
    EptNode* front() const { return nodes_->front().get(); }
    EptNode* back() const { return nodes_->back().get(); }
    operator std::vector<EptNode*>() const { return {begin(), end()}; }
    bool operator==(const std::vector<EptNode*>& nodes) const {
        return std::equal(begin(), end(), nodes.begin(), nodes.end());
    }

private:
    const Owned* nodes_;
};
// NOLINTEND(readability-identifier-naming)

// Documents: owned by the scene until FreeDocument or ResetScene.
EptDocument* CreateDocument(std::string path = {});
void FreeDocument(EptDocument* document);  // unknown or null: nothing
std::vector<EptDocument*> Documents();     // the live ones, oldest first

// A rate of 0 or below is refused (false, the rate unchanged): every time made from it would be 0.
bool SetFrameRate(EptDocument* document, int32_t framesPerSecond);
int32_t FrameRate(EptDocument* document);
std::string DocumentPath(EptDocument* document);

// Objects: appended after their siblings; a null parent puts the object at the top level.
EptObject* AddObject(EptDocument* document, EptObject* parent, int32_t type, std::string name,
                     std::vector<EptPoint> points = {});
void SetActiveObject(EptDocument* document, EptObject* object);
EptObject* ActiveObject(EptDocument* document);
std::vector<EptObject*> Objects(EptDocument* document);  // top level, in order
std::vector<EptObject*> Children(EptObject* object);
// Every object of the document, depth first, a parent before its children, siblings in order.
std::vector<EptObject*> AllObjects(EptDocument* document);
std::vector<EptObject*> MeshObjects(EptDocument* document);  // the mesh objects of AllObjects
std::vector<EptPoint>& Points(EptObject* object);
std::vector<Face>& Faces(EptObject* object);
std::vector<TextureCoordinate>& TextureCoordinates(EptObject* object);
std::vector<FaceStatement>& FaceStatements(EptObject* object);
// A new top-level grouping object after the others, taking over members as its children, in order.
// Members that are not top-level objects of document are left where they are.
EptObject* GroupObjects(EptDocument* document, const std::vector<EptObject*>& members, std::string name);

// Where the scene finds node types: the records plug-ins registered, as the registry keeps them.
// The scene makes nodes of no other type; without a lookup it knows none.
using NodeTypeLookup = const EptNodeTypeRecord* (*)(int32_t kind, int32_t pluginId);
void SetNodeTypeLookup(NodeTypeLookup lookup);
const EptNodeTypeRecord* NodeType(int32_t kind, int32_t pluginId);
// "command", "key", "sequence", "track"; "?" for any other kind.
const char* KindWord(int32_t kind);

// A new loose node of a registered type: the type's allocator, then its initialisation.
// The scene owns it until it is inserted or freed.
// Null when the type is not registered, its allocator answers null or its initialisation fails.
EptNode* CreateNode(int32_t kind, int32_t pluginId);
// Moves a loose node under its parent.
// False, changing nothing, for the wrong kinds or a node that is not loose.
bool InsertKey(EptNode* sequence, EptNode* key);
bool InsertSequence(EptNode* track, EptNode* sequence, int32_t flags);
bool InsertTrack(EptObject* object, EptNode* track);
void RemoveLastTrack(EptObject* object);  // destroys it; none: nothing
// Destroys a loose node; an inserted one belongs to its parent and is left alone.
void FreeLooseNode(EptNode* node);
// False, changing nothing, for a node of another kind.
bool SetKeyTime(EptNode* key, EptTime time);
bool SetSequenceStart(EptNode* sequence, EptTime time);
bool SetSequenceEnd(EptNode* sequence, EptTime time);

// Nodes.
NodeList Tracks(EptObject* object);
NodeList Children(EptNode* node);  // sequences of a track, keys of a sequence
void* ModuleObject(EptNode* node);
EptTime KeyTime(EptNode* key);
EptTime SequenceStart(EptNode* sequence);
EptTime SequenceEnd(EptNode* sequence);
std::string Parameter(EptNode* node, int32_t id);  // empty when absent or no container
void SetParameter(EptNode* node, int32_t id, std::string text);
std::size_t LooseNodeCount();  // allocated and neither inserted nor freed yet
// Destroys every node, loose or inserted, in every document; documents and objects stay.
// The nodes' data objects are the module's: this comes before the module ends.
void FreeAllNodes();

// Sends a message to a key or sequence through operation 5 of its type; answers the node's reply.
// 0 for a node without a data object.
int32_t SendNodeMessage(EptNode* node, int32_t code, void* data);
// Message 18: the user pressed the button of parameter `parameterId` in the node's display.
int32_t PressParameter(EptNode* node, int32_t parameterId);
// Message 20: the node should check its values, as after the user edited them.
int32_t CheckNode(EptNode* node);
// The user typed text into parameter `id` in the node's display: stores it, then sends message 20.
// Answers the node's reply.
int32_t EditParameter(EptNode* node, int32_t id, std::string text);
// The parameter a message 18 being sent right now is about; 0 for data no such message carries.
int32_t MessageParameterId(const void* messageData);

// Frees every node and document: a fresh scene.
void ResetScene();

}  // namespace app::scene
