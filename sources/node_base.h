// NodeBase: the base of the module's key, sequence and track types. The host calls a node's
// operations by number through the entries of its node-type record; the defaults below are what a
// type answers for an operation it has no use for, and the operations whose meaning the host keeps
// to itself are named for that answer.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/module_memory.h"
#include "sources/allocation_sites.h"
#include "sources/plugin_object.h"

namespace ept {

class NodeBase : public PluginObject {
public:
    virtual int32_t Initialize(EptNode*) { return 1; }                                           // 1
    virtual void Ignore2(intptr_t) {}                                                            // 2
    virtual int32_t AnswerOne3(intptr_t, intptr_t, intptr_t) { return 1; }                       // 3
    virtual int32_t AnswerOne4(intptr_t, intptr_t) { return 1; }                                 // 4
    virtual int32_t HandleMessage(EptNode*, int32_t, void*) { return 1; }                        // 5
    virtual int32_t AnswerOne6(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 1; }   // 6
    virtual void Ignore7(intptr_t, intptr_t) {}                                                  // 7
    virtual int32_t AnswerZero8(intptr_t) { return 0; }                                          // 8
    virtual int32_t AnswerZero9(intptr_t, intptr_t, intptr_t) { return 0; }                      // 9
    virtual int32_t AnswerZero10(intptr_t, intptr_t, intptr_t) { return 0; }                     // 10
    virtual int32_t AnswerOne11(intptr_t, intptr_t, intptr_t, intptr_t) { return 1; }            // 11
    virtual int32_t AnswerOne12(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 1; }  // 12
    virtual int32_t AnswerOne13(intptr_t, intptr_t, intptr_t, intptr_t) { return 1; }            // 13
    // 14, tracks only: write the points for the evaluated time into object; x weighs the second key.
    virtual int32_t Evaluate(EptDocument*, EptObject*, EptNode* /*sequence*/, float /*x*/,
                             EptNode* /*firstKey*/, EptNode* /*secondKey*/) {
        return 1;
    }
};

// The entries of one node type by operation number; the node-type record takes each by name, and
// only the record knows the host's order.
struct NodeOperations {
    EptDestroyEntry destroy;  // 0
    EptNodeInitializeEntry initialize;
    EptNodeIgnore2Entry ignore2;
    EptNodeAnswerOne3Entry answerOne3;
    EptNodeAnswerOne4Entry answerOne4;
    EptNodeMessageEntry handleMessage;
    EptNodeAnswerOne6Entry answerOne6;
    EptNodeIgnore7Entry ignore7;
    EptNodeAnswerZero8Entry answerZero8;
    EptNodeAnswerZero9Entry answerZero9;
    EptNodeAnswerZero10Entry answerZero10;
    EptNodeAnswerOne11Entry answerOne11;
    EptNodeAnswerOne12Entry answerOne12;
    EptNodeAnswerOne13Entry answerOne13;
    EptTrackEvaluateEntry evaluate;  // 14, registered for tracks only
};

// The entries that forward every operation to a NodeBase's virtual calls.
extern const NodeOperations NodeBaseOperations;

// An allocator for the host: a new Node in a block tagged with Site, or null when memory is short.
template <class Node, const AllocationSite& Site>
void* AllocateNode() {
    return ToHost(host::New<Node>(Site.sourceFile, Site.line));
}

}  // namespace ept
