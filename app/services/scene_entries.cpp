/*
 * Fills the scene part of the interface table with small functions that check for null, then read
 * the document, object or parameters directly or hand the work to the scene functions. The getters
 * give out plain pointers into structures the scene owns, so they last only as long as their owner
 * does not change or go. Many entries run their work inside Guarded, whose first argument is the
 * value for failure. Two hooks, an observer and a read-ahead source, change how documents are
 * loaded until they are replaced or reset.
 */
#include "app/services/scene_entries.h"

#include "app/scene/document_read_ahead.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app {
namespace {

// Both hooks are read by LoadDocumentEntry at each call, so setting one affects the next load and
// not documents already returned.
DocumentLoadObserver loadObserver;
DocumentReadAhead* readAhead = nullptr;

// ---- Scene entries: documents and objects ----------------------------------------------------

EptObject* GetActiveObjectEntry(EptDocument* document) { return document ? document->active : nullptr; }

// Starting point for walking a document: from here GetNextSibling and GetFirstChild lead on. A
// document without objects gives null, as does a null one.
EptObject* GetFirstObjectEntry(EptDocument* document) {
    return document && !document->objects.empty() ? document->objects.front().get() : nullptr;
}

int32_t GetDocumentPathEntry(EptDocument* document, EptPath* out) {
    if (!document) return 0;
    return Guarded<int32_t>(0, [&] {
        SetPath(out, document->path);
        return 1;
    });
}

int32_t GetDocumentFrameRateEntry(EptDocument* document) { return document ? document->frameRate : 0; }

EptDocument* LoadDocumentEntry(const EptPath* file, int32_t flags) {
    // The flag is tested as a bit, so others may be set with it. Without it no file is read and
    // the observer is not told.
    if (!(flags & EPT_LOAD_DOCUMENT)) return nullptr;
    return Guarded<EptDocument*>(nullptr, [&] {
        const std::string name = PathString(file);
        std::string whyNot;
        // Either source fills whyNot, so the observer gets its reason in the same way with or
        // without read-ahead.
        EptDocument* document = readAhead ? readAhead->Load(name, &whyNot) : LoadObjDocument(name, &whyNot);
        if (loadObserver) loadObserver(name, document, whyNot);
        return document;
    });
}

void FreeDocumentEntry(EptDocument* document) { scene::FreeDocument(document); }

int32_t GetObjectTypeEntry(EptObject* object) { return object ? object->type : 0; }

// Null is of no type: GetObjectType gives 0 for null, yet asking here whether null is of type 0
// also answers 0.
int32_t IsObjectOfTypeEntry(EptObject* object, int32_t type) { return object && object->type == type; }

int32_t GetObjectNameEntry(EptObject* object, EptText* out) {
    if (!object) return 0;
    return Guarded<int32_t>(0, [&] {
        SetText(out, object->name);
        return 1;
    });
}

EptObject* GetFirstChildEntry(EptObject* object) {
    return object && !object->children.empty() ? object->children.front().get() : nullptr;
}

// Follows a link stored in the object, not the parent's children list that GetFirstChild reads, so
// code that changes the list must keep the links in step.
EptObject* GetNextSiblingEntry(EptObject* object) { return object ? object->nextSibling : nullptr; }

// Only EPT_POINT_DATA is known; another data type counts as 0 points, matching the null
// GetPointArray gives for it.
int32_t GetPointCountEntry(EptObject* object, int32_t dataType) {
    if (!object || dataType != EPT_POINT_DATA) return 0;
    return static_cast<int32_t>(object->points.size());
}

// Points straight into the object's vector, so writes change the object and adding points can
// leave the pointer dangling. The empty case is tested because data() of an empty vector need not
// be null. The last argument is ignored.
EptPoint* GetPointArrayEntry(EptObject* object, int32_t dataType, int32_t) {
    if (!object || dataType != EPT_POINT_DATA || object->points.empty()) return nullptr;
    return object->points.data();
}

// ---- Scene entries: parameters and nodes -----------------------------------------------------

EptParameters* GetNodeParametersEntry(EptNode* node) { return node ? node->parameters.get() : nullptr; }

// An id that was never set is no failure: out becomes empty and the answer is still 1. 0 means
// null parameters or a failure inside Guarded.
int32_t GetTextParameterEntry(EptParameters* parameters, int32_t id, EptText* out) {
    if (!parameters) return 0;
    return Guarded<int32_t>(0, [&] {
        auto found = parameters->texts.find(id);
        SetText(out, found == parameters->texts.end() ? std::string() : found->second);
        return 1;
    });
}

// The value's bytes as they are kept: a text of them, made a path again, gives back the same bytes.
int32_t GetPathParameterEntry(EptParameters* parameters, int32_t id, EptPath* out) {
    if (!parameters) return 0;
    return Guarded<int32_t>(0, [&] {
        auto found = parameters->texts.find(id);
        // Both arms are views, so the stored string is not copied into a temporary; SetPath makes
        // the one copy, before the view can go stale.
        SetPath(out, found == parameters->texts.end() ? std::string_view() : std::string_view(found->second));
        return 1;
    });
}

int32_t SetTextParameterEntry(EptParameters* parameters, int32_t id, const EptText* value) {
    if (!parameters) return 0;
    return Guarded<int32_t>(0, [&] {
        // Adds the id or replaces its value. A null value is stored as an empty string, which the
        // getters report just like an id never set. Bytes that are not UTF-8 survive: 0xFF read as
        // a text is U+DCFF, and TextString turns that back into 0xFF here.
        parameters->texts[id] = TextString(value);
        return 1;
    });
}

int32_t GetMessageParameterIdEntry(void* messageData) { return scene::MessageParameterId(messageData); }

// The kind is checked first because other nodes can have a parent too; for those the answer is
// null, not their parent.
EptNode* GetKeySequenceEntry(EptNode* key) {
    return key && key->kind == EPT_KIND_KEY ? key->parent : nullptr;
}

// Shared by the three allocators below, which differ only in the kind they pass. A failure gives
// the module null instead of a node.
EptNode* AllocateNode(int32_t kind, int32_t pluginId) {
    return Guarded<EptNode*>(nullptr, [&] { return scene::CreateNode(kind, pluginId); });
}

EptNode* AllocateTrackEntry(int32_t pluginId) { return AllocateNode(EPT_KIND_TRACK, pluginId); }
EptNode* AllocateSequenceEntry(int32_t pluginId) { return AllocateNode(EPT_KIND_SEQUENCE, pluginId); }
EptNode* AllocateKeyEntry(int32_t pluginId) { return AllocateNode(EPT_KIND_KEY, pluginId); }

// This setter and the two after it run outside Guarded, unlike the inserts, so the scene functions
// they call must not throw: an exception would pass on into the module.
int32_t SetSequenceStartEntry(EptNode* sequence, EptTime time) {
    return scene::SetSequenceStart(sequence, time);
}
int32_t SetSequenceEndEntry(EptNode* sequence, EptTime time) { return scene::SetSequenceEnd(sequence, time); }
int32_t SetKeyTimeEntry(EptNode* key, EptTime time) { return scene::SetKeyTime(key, time); }

int32_t InsertKeyEntry(EptNode* sequence, EptNode* key) {
    return Guarded<int32_t>(0, [&] { return scene::InsertKey(sequence, key); });
}

// The flags go on unchanged; their meaning is settled in scene::InsertSequence.
int32_t InsertSequenceEntry(EptNode* track, EptNode* sequence, int32_t flags) {
    return Guarded<int32_t>(0, [&] { return scene::InsertSequence(track, sequence, flags); });
}

int32_t InsertTrackEntry(EptObject* object, EptNode* track) {
    return Guarded<int32_t>(0, [&] { return scene::InsertTrack(object, track); });
}

void FreeNodeEntry(EptNode* node) { scene::FreeLooseNode(node); }

}  // namespace

void ObserveDocumentLoads(DocumentLoadObserver observer) { loadObserver = std::move(observer); }

// Keeps the bare pointer without owning it; nothing here deletes the source, so pass null before
// destroying it.
void LoadDocumentsReadAhead(DocumentReadAhead* source) { readAhead = source; }

// Sets only the scene's own fields and leaves the rest of the table alone. A new entry must be
// assigned here as well, or the module cannot reach it through the table.
void InstallScene(EptHostInterface& table) {
    table.GetActiveObject = GetActiveObjectEntry;
    table.GetFirstObject = GetFirstObjectEntry;
    table.GetDocumentPath = GetDocumentPathEntry;
    table.GetDocumentFrameRate = GetDocumentFrameRateEntry;
    table.LoadDocument = LoadDocumentEntry;
    table.FreeDocument = FreeDocumentEntry;
    table.GetObjectType = GetObjectTypeEntry;
    table.IsObjectOfType = IsObjectOfTypeEntry;
    table.GetObjectName = GetObjectNameEntry;
    table.GetFirstChild = GetFirstChildEntry;
    table.GetNextSibling = GetNextSiblingEntry;
    table.GetPointCount = GetPointCountEntry;
    table.GetPointArray = GetPointArrayEntry;
    table.GetNodeParameters = GetNodeParametersEntry;
    table.GetTextParameter = GetTextParameterEntry;
    table.SetTextParameter = SetTextParameterEntry;
    table.GetPathParameter = GetPathParameterEntry;
    table.GetMessageParameterId = GetMessageParameterIdEntry;
    table.GetKeySequence = GetKeySequenceEntry;
    table.AllocateTrack = AllocateTrackEntry;
    table.AllocateSequence = AllocateSequenceEntry;
    table.AllocateKey = AllocateKeyEntry;
    table.SetSequenceStart = SetSequenceStartEntry;
    table.SetSequenceEnd = SetSequenceEndEntry;
    table.SetKeyTime = SetKeyTimeEntry;
    table.InsertKey = InsertKeyEntry;
    table.InsertSequence = InsertSequenceEntry;
    table.InsertTrack = InsertTrackEntry;
    table.FreeNode = FreeNodeEntry;
}

// With both hooks cleared, the next load goes to LoadObjDocument and is reported to nobody.
void ResetSceneEntries() {
    scene::ResetScene();
    loadObserver = nullptr;
    readAhead = nullptr;
}

}  // namespace app
