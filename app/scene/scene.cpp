#include "app/scene/scene.h"

#include <algorithm>

#include "app/scene/key_order.h"

EptNode_::EptNode_(int32_t kind, int32_t pluginId, const EptNodeTypeRecord& record)
    : kind(kind), pluginId(pluginId), record(record) {}

EptNode_::~EptNode_() {
    children.clear();
    if (object) {
        record.Destroy(object, EPT_NODE_DESTROY_FREE);
    }
}

namespace app::scene {
namespace {

std::vector<std::unique_ptr<EptDocument_>> documents;
std::vector<std::unique_ptr<EptNode_>> looseNodes;  // until inserted or freed, oldest first
NodeTypeLookup nodeTypes = nullptr;

// What the host hands with message 18: the parameter the command is about, first level first.
// GetMessageParameterId reads only data the host is sending at that moment.
struct ParameterCommand {
    std::vector<int32_t> levels;
};
// Works as a stack, since handling one command may send another. The entries point to locals of
// PressParameter and are valid only during its call.
std::vector<const ParameterCommand*> sentCommands;

// The newest first: a node is made, then inserted, so the one sought is almost always the last.
std::vector<std::unique_ptr<EptNode_>>::iterator FindLoose(EptNode* node) {
    const auto found = std::find_if(looseNodes.rbegin(), looseNodes.rend(),
                                    [&](const auto& loose) { return loose.get() == node; });
    return found == looseNodes.rend() ? looseNodes.end() : std::prev(found.base());
}

bool IsLoose(EptNode* node) { return FindLoose(node) != looseNodes.end(); }

// Takes a loose node out of the scene's list, to be owned by what it is inserted into.
std::unique_ptr<EptNode_> Adopt(EptNode* node) {
    const auto found = FindLoose(node);
    std::unique_ptr<EptNode_> adopted = std::move(*found);
    looseNodes.erase(found);
    return adopted;
}

// Room for one more, so that nothing fails once a node has been taken out of the loose list.
template <typename Value>
void MakeRoomForOne(std::vector<Value>& list) {
    if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(8, 2 * list.size()));
}

}  // namespace

// ---- The C++ side ------------------------------------------------------------------------------

EptDocument* CreateDocument(std::string path) {
    documents.push_back(std::make_unique<EptDocument_>());
    documents.back()->path = std::move(path);
    return documents.back().get();
}

void FreeDocument(EptDocument* document) {
    auto found = std::find_if(documents.begin(), documents.end(),
                              [&](const auto& held) { return held.get() == document; });
    // The search compares addresses only, so a pointer to a document already freed is not
    // followed.
    if (found == documents.end()) return;
    // Out of the list before its nodes are destroyed: their destructors may call back into the scene.
    std::unique_ptr<EptDocument_> freed = std::move(*found);
    documents.erase(found);
}

std::vector<EptDocument*> Documents() {
    std::vector<EptDocument*> list;
    for (const auto& document : documents) list.push_back(document.get());
    return list;
}

bool SetFrameRate(EptDocument* document, int32_t framesPerSecond) {
    if (framesPerSecond <= 0) return false;
    document->frameRate = framesPerSecond;
    return true;
}
int32_t FrameRate(EptDocument* document) { return document->frameRate; }
std::string DocumentPath(EptDocument* document) { return document->path; }

EptObject* AddObject(EptDocument* document, EptObject* parent, int32_t type, std::string name,
                     std::vector<EptPoint> points) {
    auto object = std::make_unique<EptObject_>();
    object->type = type;
    object->name = std::move(name);
    object->points = std::move(points);
    // With a parent given, the document is not consulted.
    auto& siblings = parent ? parent->children : document->objects;
    // The raw link stays good after the move below: ownership moves, the object stays at its
    // address.
    if (!siblings.empty()) siblings.back()->nextSibling = object.get();
    siblings.push_back(std::move(object));
    return siblings.back().get();
}

void SetActiveObject(EptDocument* document, EptObject* object) { document->active = object; }
EptObject* ActiveObject(EptDocument* document) { return document->active; }

std::vector<EptObject*> Objects(EptDocument* document) {
    std::vector<EptObject*> list;
    for (const auto& object : document->objects) list.push_back(object.get());
    return list;
}

std::vector<EptObject*> Children(EptObject* object) {
    std::vector<EptObject*> list;
    for (const auto& child : object->children) list.push_back(child.get());
    return list;
}

namespace {

void CollectObjects(const std::vector<std::unique_ptr<EptObject_>>& objects, std::vector<EptObject*>& all) {
    for (const auto& object : objects) {
        all.push_back(object.get());
        CollectObjects(object->children, all);
    }
}

}  // namespace

std::vector<EptObject*> AllObjects(EptDocument* document) {
    std::vector<EptObject*> all;
    CollectObjects(document->objects, all);
    return all;
}

std::vector<EptObject*> MeshObjects(EptDocument* document) {
    std::vector<EptObject*> meshes;
    for (EptObject* object : AllObjects(document))
        if (object->type == EPT_OBJECT_MESH) meshes.push_back(object);
    return meshes;
}

// The group joins the top level first, and each member is then moved from there into it. With A,
// B, C and members A and C, the top level becomes B, group, and A links to C inside the group.
EptObject* GroupObjects(EptDocument* document, const std::vector<EptObject*>& members, std::string name) {
    EptObject* group = AddObject(document, nullptr, EPT_OBJECT_GROUP, std::move(name));
    auto& top = document->objects;
    for (EptObject* member : members) {
        auto found =
            std::find_if(top.begin(), top.end(), [&](const auto& held) { return held.get() == member; });
        // A member listed twice is no longer at the top level the second time, so it is skipped.
        // The group must not become its own child.
        if (found == top.end() || member == group) continue;
        // Ownership is taken before the erase, which would otherwise destroy the object.
        std::unique_ptr<EptObject_> moved = std::move(*found);
        top.erase(found);
        moved->nextSibling = nullptr;
        if (!group->children.empty()) group->children.back()->nextSibling = moved.get();
        group->children.push_back(std::move(moved));
    }
    // Removals leave links to objects that now sit in the group, so the whole level is linked
    // again.
    for (std::size_t i = 0; i < top.size(); ++i)
        top[i]->nextSibling = i + 1 < top.size() ? top[i + 1].get() : nullptr;
    return group;
}

void SetNodeTypeLookup(NodeTypeLookup lookup) { nodeTypes = lookup; }

const EptNodeTypeRecord* NodeType(int32_t kind, int32_t pluginId) {
    if (kind != EPT_KIND_KEY && kind != EPT_KIND_SEQUENCE && kind != EPT_KIND_TRACK) return nullptr;
    return nodeTypes ? nodeTypes(kind, pluginId) : nullptr;
}

const char* KindWord(int32_t kind) {
    switch (kind) {
        case EPT_KIND_COMMAND: return "command";
        case EPT_KIND_KEY: return "key";
        case EPT_KIND_SEQUENCE: return "sequence";
        case EPT_KIND_TRACK: return "track";
        default: return "?";
    }
}

EptNode* CreateNode(int32_t kind, int32_t pluginId) {
    const EptNodeTypeRecord* record = NodeType(kind, pluginId);
    if (!record) return nullptr;
    auto node = std::make_unique<EptNode_>(kind, pluginId, *record);
    if (record->hasParameters == 1) node->parameters = std::make_unique<EptParameters_>();
    MakeRoomForOne(looseNodes);  // so nothing throws once the object exists
    node->object = record->Allocate();
    if (!node->object) return nullptr;
    if (!record->Initialize(node->object, node.get()))
        return nullptr;  // the node's destructor frees the object
    looseNodes.push_back(std::move(node));
    return looseNodes.back().get();
}

namespace {
// Moves a loose child under its parent; the parent's list grows first so a failure changes nothing.
bool InsertChild(EptNode* parent, int32_t parentKind, EptNode* child, int32_t childKind) {
    if (!parent || !child || parent->kind != parentKind || child->kind != childKind || !IsLoose(child))
        return false;
    MakeRoomForOne(parent->children);
    parent->children.push_back(Adopt(child));
    child->parent = parent;
    return true;
}
}  // namespace

bool InsertKey(EptNode* sequence, EptNode* key) {
    // Room in the time order first, so that nothing fails once the key is the sequence's.
    if (sequence && sequence->kind == EPT_KIND_SEQUENCE) MakeRoomForOne(sequence->keysInTimeOrder);
    if (!InsertChild(sequence, EPT_KIND_SEQUENCE, key, EPT_KIND_KEY)) return false;
    key->insertedAs = sequence->children.size() - 1;
    AddToTimeOrder(sequence, key);
    return true;
}

bool InsertSequence(EptNode* track, EptNode* sequence, int32_t flags) {
    if (!InsertChild(track, EPT_KIND_TRACK, sequence, EPT_KIND_SEQUENCE)) return false;
    sequence->insertFlags = flags;
    return true;
}

bool InsertTrack(EptObject* object, EptNode* track) {
    if (!object || !track || track->kind != EPT_KIND_TRACK || !IsLoose(track)) return false;
    MakeRoomForOne(object->tracks);
    object->tracks.push_back(Adopt(track));
    return true;
}

void RemoveLastTrack(EptObject* object) {
    if (!object || object->tracks.empty()) return;
    // Out of the list before it is destroyed: its destructor may call back into the scene.
    std::unique_ptr<EptNode_> track = std::move(object->tracks.back());
    object->tracks.pop_back();
}

void FreeLooseNode(EptNode* node) {
    if (!node || !IsLoose(node)) return;
    // Out of the list before it is destroyed: its destructor may call back into the scene.
    std::unique_ptr<EptNode_> freed = Adopt(node);
}

bool SetKeyTime(EptNode* key, EptTime time) {
    if (!key || key->kind != EPT_KIND_KEY) return false;
    RetimeInTimeOrder(key, time);
    return true;
}

bool SetSequenceStart(EptNode* sequence, EptTime time) {
    if (!sequence || sequence->kind != EPT_KIND_SEQUENCE) return false;
    sequence->start = time;
    return true;
}

bool SetSequenceEnd(EptNode* sequence, EptTime time) {
    if (!sequence || sequence->kind != EPT_KIND_SEQUENCE) return false;
    sequence->end = time;
    return true;
}

std::vector<EptPoint>& Points(EptObject* object) { return object->points; }
std::vector<Face>& Faces(EptObject* object) { return object->faces; }
std::vector<TextureCoordinate>& TextureCoordinates(EptObject* object) { return object->textureCoordinates; }
std::vector<FaceStatement>& FaceStatements(EptObject* object) { return object->faceStatements; }
NodeList Tracks(EptObject* object) { return NodeList(object->tracks); }
NodeList Children(EptNode* node) { return NodeList(node->children); }
void* ModuleObject(EptNode* node) { return node->object; }
EptTime KeyTime(EptNode* key) { return key->time; }
EptTime SequenceStart(EptNode* sequence) { return sequence->start; }
EptTime SequenceEnd(EptNode* sequence) { return sequence->end; }

std::string Parameter(EptNode* node, int32_t id) {
    if (!node->parameters) return {};
    // Looked up with find, so that reading an absent parameter does not add an empty one.
    auto found = node->parameters->texts.find(id);
    return found == node->parameters->texts.end() ? std::string() : found->second;
}

void SetParameter(EptNode* node, int32_t id, std::string text) {
    if (node->parameters) node->parameters->texts[id] = std::move(text);
}

std::size_t LooseNodeCount() { return looseNodes.size(); }

namespace {
// Each list out of the scene before its nodes are destroyed: their destructors may call back into it.
void FreeTracks(std::vector<std::unique_ptr<EptObject_>>& objects) {
    for (const auto& object : objects) {
        std::vector<std::unique_ptr<EptNode_>> tracks;
        tracks.swap(object->tracks);
        tracks.clear();
        FreeTracks(object->children);
    }
}
}  // namespace

void FreeAllNodes() {
    std::vector<std::unique_ptr<EptNode_>> nodes;
    nodes.swap(looseNodes);
    nodes.clear();
    for (const auto& document : documents) FreeTracks(document->objects);
}

int32_t SendNodeMessage(EptNode* node, int32_t code, void* data) {
    if (!node || !node->object) return 0;
    // Goes through the node's own copy of the record, so it does not depend on the type still
    // being registered.
    return node->record.HandleMessage(node->object, node, code, data);
}

int32_t PressParameter(EptNode* node, int32_t parameterId) {
    ParameterCommand command{{parameterId}};
    sentCommands.push_back(&command);
    int32_t answer = SendNodeMessage(node, EPT_NODE_MESSAGE_PARAMETER_COMMAND, &command);
    sentCommands.pop_back();
    return answer;
}

int32_t CheckNode(EptNode* node) { return SendNodeMessage(node, EPT_NODE_MESSAGE_CHECK, nullptr); }

int32_t EditParameter(EptNode* node, int32_t id, std::string text) {
    // Without a parameter container the text is dropped, but the check is still sent.
    SetParameter(node, id, std::move(text));
    return CheckNode(node);
}

int32_t MessageParameterId(const void* messageData) {
    auto command = static_cast<const ParameterCommand*>(messageData);
    // The address must be on the list before it is read, because other messages carry other data
    // or none. Pressing parameter 7 answers 7 while that message is handled and 0 once it has
    // returned.
    if (std::find(sentCommands.begin(), sentCommands.end(), command) == sentCommands.end()) return 0;
    return command->levels.empty() ? 0 : command->levels.front();
}

// The type lookup is kept, so nodes can be made again straight away.
void ResetScene() {
    // Taken out of the scene first: the nodes' destructors may call back into it.
    FreeAllNodes();
    std::vector<std::unique_ptr<EptDocument_>> freed;
    freed.swap(documents);
    freed.clear();
}

}  // namespace app::scene
