/*
 * Lets the host's plain function calls reach the virtual functions of a node object. The host
 * passes back the address it holds for an object; each entry turns it into a NodeBase and makes
 * the matching virtual call, handing the answer back unchanged. A derived type therefore changes
 * an answer by overriding the function, with no entry of its own. One constant table gathers the
 * entries for registration, and no state is kept between calls.
 */
#include "sources/node_base.h"

namespace ept {
namespace {

// The cast is unchecked: object must be an address ToHost gave for a type derived from NodeBase. A
// command's address would compile here just as well.
NodeBase* Node(void* object) { return FromHost<NodeBase>(object); }

extern "C" int32_t NodeInitializeEntry(void* object, EptNode* node) { return Node(object)->Initialize(node); }

extern "C" void NodeIgnore2Entry(void* object, intptr_t a) { Node(object)->Ignore2(a); }

extern "C" int32_t NodeAnswerOne3Entry(void* object, intptr_t a, intptr_t b, intptr_t c) {
    return Node(object)->AnswerOne3(a, b, c);
}

extern "C" int32_t NodeAnswerOne4Entry(void* object, intptr_t a, intptr_t b) {
    return Node(object)->AnswerOne4(a, b);
}

extern "C" int32_t NodeMessageEntry(void* object, EptNode* node, int32_t code, void* data) {
    return Node(object)->HandleMessage(node, code, data);
}

extern "C" int32_t NodeAnswerOne6Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                       intptr_t e) {
    return Node(object)->AnswerOne6(a, b, c, d, e);
}

extern "C" void NodeIgnore7Entry(void* object, intptr_t a, intptr_t b) { Node(object)->Ignore7(a, b); }

extern "C" int32_t NodeAnswerZero8Entry(void* object, intptr_t a) { return Node(object)->AnswerZero8(a); }

extern "C" int32_t NodeAnswerZero9Entry(void* object, intptr_t a, intptr_t b, intptr_t c) {
    return Node(object)->AnswerZero9(a, b, c);
}

extern "C" int32_t NodeAnswerZero10Entry(void* object, intptr_t a, intptr_t b, intptr_t c) {
    return Node(object)->AnswerZero10(a, b, c);
}

extern "C" int32_t NodeAnswerOne11Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Node(object)->AnswerOne11(a, b, c, d);
}

extern "C" int32_t NodeAnswerOne12Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                        intptr_t e) {
    return Node(object)->AnswerOne12(a, b, c, d, e);
}

extern "C" int32_t NodeAnswerOne13Entry(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Node(object)->AnswerOne13(a, b, c, d);
}

// Five of the host's arguments are dropped. They stay in the signature, unnamed, because it must
// match EptTrackEvaluateEntry.
extern "C" int32_t TrackEvaluateEntry(void* track, intptr_t, EptDocument* document, EptObject* object,
                                      EptNode* sequence, intptr_t, intptr_t, intptr_t, float x,
                                      EptNode* firstKey, EptNode* secondKey, intptr_t) {
    return Node(track)->Evaluate(document, object, sequence, x, firstKey, secondKey);
}

}  // namespace

// Destruction needs no entry here, since PluginObjectDestroy reaches the derived class through the
// virtual destructor. The evaluate entry is filled in for every user of the table; NodeTypeRecord
// decides which kinds pass it on.
const NodeOperations NodeBaseOperations = {
    .destroy = PluginObjectDestroy,
    .initialize = NodeInitializeEntry,
    .ignore2 = NodeIgnore2Entry,
    .answerOne3 = NodeAnswerOne3Entry,
    .answerOne4 = NodeAnswerOne4Entry,
    .handleMessage = NodeMessageEntry,
    .answerOne6 = NodeAnswerOne6Entry,
    .ignore7 = NodeIgnore7Entry,
    .answerZero8 = NodeAnswerZero8Entry,
    .answerZero9 = NodeAnswerZero9Entry,
    .answerZero10 = NodeAnswerZero10Entry,
    .answerOne11 = NodeAnswerOne11Entry,
    .answerOne12 = NodeAnswerOne12Entry,
    .answerOne13 = NodeAnswerOne13Entry,
    .evaluate = TrackEvaluateEntry,
};

}  // namespace ept
