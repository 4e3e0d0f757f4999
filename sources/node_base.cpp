#include "sources/node_base.h"

namespace ept {
namespace {

NodeBase* Node(void* object) { return FromHost<NodeBase>(object); }

extern "C" int32_t NodeInitializeEntry(void* object, EptNode* node) { return Node(object)->Initialize(node); }

extern "C" void NodeOperation2Entry(void* object, intptr_t a) { Node(object)->Operation2(a); }

extern "C" int32_t NodeOperation3Entry(void* object, intptr_t a, intptr_t b, intptr_t c) {
    return Node(object)->Operation3(a, b, c);
}

extern "C" int32_t NodeOperation4Entry(void* object, intptr_t a, intptr_t b) {
    return Node(object)->Operation4(a, b);
}

extern "C" int32_t NodeMessageEntry(void* object, EptNode* node, int32_t code, void* data) {
    return Node(object)->HandleMessage(node, code, data);
}

extern "C" int32_t NodeOperation6Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                       intptr_t e) {
    return Node(object)->Operation6(a, b, c, d, e);
}

extern "C" void NodeOperation7Entry(void* object, intptr_t a, intptr_t b) { Node(object)->Operation7(a, b); }

extern "C" int32_t NodeOperation8Entry(void* object, intptr_t a) { return Node(object)->Operation8(a); }

extern "C" int32_t NodeOperation9Entry(void* object, intptr_t a, intptr_t b, intptr_t c) {
    return Node(object)->Operation9(a, b, c);
}

extern "C" int32_t NodeOperation10Entry(void* object, intptr_t a, intptr_t b, intptr_t c) {
    return Node(object)->Operation10(a, b, c);
}

extern "C" int32_t NodeOperation11Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Node(object)->Operation11(a, b, c, d);
}

extern "C" int32_t NodeOperation12Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                        intptr_t e) {
    return Node(object)->Operation12(a, b, c, d, e);
}

extern "C" int32_t NodeOperation13Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Node(object)->Operation13(a, b, c, d);
}

extern "C" int32_t TrackEvaluateEntry(void* track, intptr_t, EptDocument* document, EptObject* object,
                                      EptNode* sequence, intptr_t, intptr_t, intptr_t, float x,
                                      EptNode* firstKey, EptNode* secondKey, intptr_t) {
    return Node(track)->Evaluate(document, object, sequence, x, firstKey, secondKey);
}

}  // namespace

const NodeOperations NodeBaseOperations = {
    PluginObjectDestroy,  NodeInitializeEntry,  NodeOperation2Entry,  NodeOperation3Entry,
    NodeOperation4Entry,  NodeMessageEntry,     NodeOperation6Entry,  NodeOperation7Entry,
    NodeOperation8Entry,  NodeOperation9Entry,  NodeOperation10Entry, NodeOperation11Entry,
    NodeOperation12Entry, NodeOperation13Entry, TrackEvaluateEntry,
};

}  // namespace ept
