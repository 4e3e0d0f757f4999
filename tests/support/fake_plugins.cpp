#include "tests/support/fake_plugins.h"

#include "hostapp/host_interface.h"
#include "hostapp/values.h"

namespace ept_test {
namespace {

FakeLog log;

struct FakeNodeObject {
    int32_t kind;
};
struct FakeCommandObject {
    int32_t unused = 0;
};

void* AllocateFakeNode() {
    if (log.refuseAllocation) return nullptr;
    ++log.liveNodeObjects;
    return new FakeNodeObject{};
}

void DestroyFakeNode(void* object, int32_t flags) {
    log.destroyFlags.push_back(flags);
    if (!object) return;
    --log.liveNodeObjects;
    delete static_cast<FakeNodeObject*>(object);
}

int32_t InitializeFakeNode(void*, EptNode* node) {
    ++log.initialized;
    const EptHostInterface& table = *hostapp::HostInterface();
    if (log.initializeSetsPath && node) {
        EptText* initial = hostapp::NewText("initial");
        table.SetTextParameter(table.GetNodeParameters(node), 1000, initial);
        hostapp::DestroyText(initial);
    }
    return log.refuseInitialize ? 0 : 1;
}

int32_t FakeNodeMessage(void*, EptNode* node, int32_t code, void* data) {
    log.messages.push_back({node, code, hostapp::HostInterface()->GetMessageParameterId(data)});
    return 1;
}

void DestroyFakeCommand(void* object, int32_t flags) {
    log.destroyFlags.push_back(flags);
    delete static_cast<FakeCommandObject*>(object);
}

template <class Entry>
uintptr_t Slot(Entry entry) {
    return reinterpret_cast<uintptr_t>(entry);
}

}  // namespace

FakeLog& Fakes() { return log; }
void ResetFakes() { log = FakeLog{}; }

EptNodeTypeRecord FakeNodeRecord(int32_t kind) {
    EptNodeTypeRecord record{};
    record.slot[EPT_NODE_SLOT_DESTROY] = Slot(&DestroyFakeNode);
    record.slot[EPT_NODE_SLOT_HAS_PARAMETERS] = kind == EPT_KIND_TRACK ? 0 : 1;
    record.slot[EPT_NODE_SLOT_ALLOCATOR] = Slot(&AllocateFakeNode);
    // Slots in the order 1, 2, 3, 4, 6, 5, ...: initialize first, the message entry sixth; the
    // others are never called by these tests, so any entry stands for them.
    for (int i = 0; i < EPT_NODE_OPERATION_SLOTS; ++i)
        record.slot[EPT_NODE_SLOT_OPERATIONS + i] = Slot(&InitializeFakeNode);
    record.slot[EPT_NODE_SLOT_OPERATIONS + 5] = Slot(&FakeNodeMessage);
    if (kind == EPT_KIND_TRACK) record.slot[EPT_NODE_SLOT_EVALUATE] = Slot(&InitializeFakeNode);
    return record;
}

EptCommandRecord FakeCommandRecord() {
    EptCommandRecord record{};
    record.slot[EPT_COMMAND_SLOT_DESTROY] = Slot(&DestroyFakeCommand);
    record.slot[EPT_COMMAND_SLOT_OBJECT] = reinterpret_cast<uintptr_t>(new FakeCommandObject);
    record.slot[EPT_COMMAND_SLOT_RUN] = Slot(+[](void*, EptDocument* document) -> int32_t {
        log.runs.push_back(document);
        return 1;
    });
    record.slot[EPT_COMMAND_SLOT_QUERY_STATE] =
        Slot(+[](void*, EptDocument*) -> int32_t { return EPT_COMMAND_ENABLED; });
    record.slot[EPT_COMMAND_SLOT_RESTORE] = Slot(+[](void*, void* hostData) -> int32_t {
        log.restores.push_back(hostData);
        return 1;
    });
    record.slot[EPT_COMMAND_SLOT_FOURTH] = Slot(+[](void*, intptr_t) {});
    return record;
}

void FreeFakeCommand(const EptCommandRecord& record) {
    delete reinterpret_cast<FakeCommandObject*>(record.slot[EPT_COMMAND_SLOT_OBJECT]);
}

int32_t Register(int32_t kind, int32_t id, const std::string& name, const void* record, int32_t size,
                 int32_t api) {
    EptText* text = hostapp::NewText(name);
    int32_t answer = hostapp::HostInterface()->RegisterPlugin(api, kind, id, text, record, size);
    hostapp::DestroyText(text);
    return answer;
}

}  // namespace ept_test
