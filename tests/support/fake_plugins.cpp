/*
 * Builds node-type and command records whose entries note the host's calls in one log shared by
 * the whole file. A test registers a record through the host's table, lets the host work with it,
 * and then reads what happened from Fakes(). The refusal flags in the same log steer the entries,
 * so a test sets them before the host makes its call. The log outlives a single test, which is why
 * ResetFakes is needed between scenarios.
 */
#include "tests/support/fake_plugins.h"

#include "app/services/table.h"
#include "app/services/values.h"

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
    // Refusing comes before counting, so liveNodeObjects covers only objects that were really
    // made.
    if (log.refuseAllocation) return nullptr;
    ++log.liveNodeObjects;
    return new FakeNodeObject{};
}

void DestroyFakeNode(void* object, int32_t flags) {
    // The flags are noted even for a null object, while the live count drops only for a real one.
    log.destroyFlags.push_back(flags);
    if (!object) return;
    --log.liveNodeObjects;
    delete static_cast<FakeNodeObject*>(object);
}

int32_t InitializeFakeNode(void*, EptNode* node) {
    ++log.initialized;
    const EptHostInterface& table = *app::HostInterface();
    // Without a node there is nowhere to write, but the call has already been counted above.
    if (log.initializeSetsPath && node) {
        EptText* initial = app::NewText("initial");
        table.SetTextParameter(table.GetNodeParameters(node), 1000, initial);
        app::DestroyText(initial);
    }
    // The refusal comes last, so with both flags set the parameter is written and the node is then
    // refused.
    return log.refuseInitialize ? 0 : 1;
}

int32_t FakeNodeMessage(void*, EptNode* node, int32_t code, void* data) {
    log.messages.push_back({node, code, app::HostInterface()->GetMessageParameterId(data)});
    return 1;
}

void DestroyFakeCommand(void* object, int32_t flags) {
    log.destroyFlags.push_back(flags);
    delete static_cast<FakeCommandObject*>(object);
}

}  // namespace

FakeLog& Fakes() { return log; }
// Clears the refusal flags and the live count too. A node that is still alive at this point would
// take the count to -1 when it is destroyed later.
void ResetFakes() { log = FakeLog{}; }

EptNodeTypeRecord FakeNodeRecord(int32_t kind) {
    // Starts with every entry null, so a slot not filled below stays null, as Evaluate does for
    // keys and sequences.
    EptNodeTypeRecord record{};
    record.Destroy = &DestroyFakeNode;
    record.hasParameters = kind == EPT_KIND_TRACK ? 0 : 1;
    record.Allocate = &AllocateFakeNode;
    record.Initialize = &InitializeFakeNode;
    record.HandleMessage = &FakeNodeMessage;
    // The other operations are never called by these tests; they only have to be there.
    record.Ignore2 = +[](void*, intptr_t) {};
    // The plus turns the lambda into a plain function pointer, which is possible only because it
    // captures nothing.
    record.AnswerOne3 = +[](void*, intptr_t, intptr_t, intptr_t) -> int32_t { return 1; };
    record.AnswerOne4 = +[](void*, intptr_t, intptr_t) -> int32_t { return 1; };
    record.AnswerOne6 = +[](void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 1; };
    record.Ignore7 = +[](void*, intptr_t, intptr_t) {};
    record.AnswerZero8 = +[](void*, intptr_t) -> int32_t { return 0; };
    record.AnswerZero9 = +[](void*, intptr_t, intptr_t, intptr_t) -> int32_t { return 0; };
    record.AnswerZero10 = +[](void*, intptr_t, intptr_t, intptr_t) -> int32_t { return 0; };
    record.AnswerOne11 = +[](void*, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 1; };
    record.AnswerOne12 =
        +[](void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 1; };
    record.AnswerOne13 = +[](void*, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 1; };
    if (kind == EPT_KIND_TRACK) {
        record.Evaluate = +[](void*, intptr_t, EptDocument*, EptObject*, EptNode*, intptr_t, intptr_t,
                              intptr_t, float, EptNode*, EptNode*, intptr_t) -> int32_t { return 1; };
    }
    return record;
}

EptCommandRecord FakeCommandRecord() {
    EptCommandRecord record{};
    record.Destroy = &DestroyFakeCommand;
    // Each call makes a new object, and copies of the record share it. It must be freed once: by
    // the Destroy entry, or by FreeFakeCommand if the host refused the record.
    record.object = new FakeCommandObject;
    record.Run = +[](void*, EptDocument* document) -> int32_t {
        log.runs.push_back(document);
        return 1;
    };
    record.QueryState = +[](void*, EptDocument*) -> int32_t { return EPT_COMMAND_ENABLED; };
    record.Restore = +[](void*, void* hostData) -> int32_t {
        log.restores.push_back(hostData);
        return 1;
    };
    record.IgnoreValue = +[](void*, intptr_t) {};
    return record;
}

void FreeFakeCommand(const EptCommandRecord& record) {
    // Deletes directly instead of calling the Destroy entry, so destroyFlags holds no entry for
    // it.
    delete static_cast<FakeCommandObject*>(record.object);
}

int32_t Register(int32_t kind, int32_t id, const std::string& name, const void* record, int32_t size,
                 int32_t api) {
    EptText* text = app::NewText(name);
    int32_t answer = app::HostInterface()->RegisterPlugin(api, kind, id, text, record, size);
    // The name is destroyed whether the host accepted or refused the record.
    app::DestroyText(text);
    return answer;
}

bool RegisterFakeTrackTypes(int32_t id, const std::string& name) {
    for (int32_t kind : {EPT_KIND_KEY, EPT_KIND_SEQUENCE, EPT_KIND_TRACK}) {
        EptNodeTypeRecord record = FakeNodeRecord(kind);
        // Stops at the first refusal and takes nothing back: if the sequence is refused, the key
        // type stays registered and the track is not tried.
        if (Register(kind, id, name, &record, sizeof record) != 1) return false;
    }
    return true;
}

}  // namespace ept_test
