// Registration of plug-in rows through the module code linked into this program, against the host's
// registry: what the host receives, and where registration stops.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/scene/scene.h"
#include "app/services/memory.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "host/host.h"
#include "host/module_memory.h"
#include "sources/main.h"
#include "sources/node_base.h"
#include "sources/registration.h"
#include "tests/support/host_fixture.h"

namespace {

namespace registry = app::registry;

// String ids looked up in the module's resources when a row is registered. The tests further down
// expect them to give "Export points", "Point cache" and "Point cache track from folder", in this
// order.
constexpr int32_t ExportName = 10012, PointCacheName = 10005, FillerName = 10008;
constexpr int32_t AbsentName = 10007;  // no such string in the module's resources

// `alive` goes up in DummyCommand's constructor and down in its destructor, so it is the number of
// command objects not yet destroyed. `fourth` keeps the last value handed to IgnoreValue. SetUp
// zeroes both.
struct Counts {
    int alive = 0;
    intptr_t fourth = 0;
};
Counts counts;

// A base ahead of CommandBase puts the object the host holds inside the block, not at its start.
struct Ahead {
    virtual ~Ahead() = default;
    int64_t filler = 0;
};

// The order of the bases matters. With Ahead first, CommandBase starts after Ahead's virtual table
// pointer and filler, 16 bytes in on a usual 64-bit build. An entry or a destroy that took the
// host's pointer for the start of the block would therefore go wrong here. With the bases swapped,
// the tests would no longer cover that.
class DummyCommand : public Ahead, public ept::CommandBase {
public:
    DummyCommand() { ++counts.alive; }
    ~DummyCommand() override { --counts.alive; }
    // 11 and 13 differ from the 1 that CommandBase answers for both operations, so a result shows
    // whether the call reached this class or stopped at the base.
    int32_t Run(EptDocument*) override { return 11; }
    int32_t QueryState(EptDocument*) override { return 0; }
    int32_t Restore(void*) override { return 13; }
    void IgnoreValue(intptr_t value) override { counts.fourth = value; }
};

// Overrides nothing, so what the host gets from it are the defaults of CommandBase.
class PlainCommand : public ept::CommandBase {};

// File and line become the tag of a block in the memory accounts, here "dummy_command.cpp:12".
// Separate sites let the checks tell the blocks of the two classes apart.
constexpr ept::AllocationSite DummySite{"dummy_command.cpp", 12};
constexpr ept::AllocationSite PlainSite{"plain_command.cpp", 34};

// Node entries that tell themselves apart; the host never calls them here.
void* AllocateKey() { return nullptr; }
// Has the same body as its two neighbours; only the function addresses differ, and those are what
// the record checks compare. A linker told to fold identical functions would take that difference
// away.
void* AllocateSequence() { return nullptr; }
void* AllocateTrack() { return nullptr; }
// Entries 2 and 7 return nothing, so storing their number here is what makes their bodies differ.
intptr_t lastVoidOperation = 0;
// Filled by position: destroy, then operations 1 to 13, then evaluate as 14, each returning or
// storing its own number. The order must follow the members of NodeOperations. The compiler would
// not notice a swap of entries with equal signatures, such as 3, 9 and 10, or 6 and 12.
const ept::NodeOperations TestOperations = {
    [](void*, int32_t) {},
    [](void*, EptNode*) -> int32_t { return 1; },
    [](void*, intptr_t) { lastVoidOperation = 2; },
    [](void*, intptr_t, intptr_t, intptr_t) -> int32_t { return 3; },
    [](void*, intptr_t, intptr_t) -> int32_t { return 4; },
    [](void*, EptNode*, int32_t, void*) -> int32_t { return 5; },
    [](void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 6; },
    [](void*, intptr_t, intptr_t) { lastVoidOperation = 7; },
    [](void*, intptr_t) -> int32_t { return 8; },
    [](void*, intptr_t, intptr_t, intptr_t) -> int32_t { return 9; },
    [](void*, intptr_t, intptr_t, intptr_t) -> int32_t { return 10; },
    [](void*, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 11; },
    [](void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 12; },
    [](void*, intptr_t, intptr_t, intptr_t, intptr_t) -> int32_t { return 13; },
    [](void*, intptr_t, EptDocument*, EptObject*, EptNode*, intptr_t, intptr_t, intptr_t, float, EptNode*,
       EptNode*, intptr_t) -> int32_t { return 14; },
};
// Key, sequence and track share one operations table and differ only in their allocator. Other
// differences between their records therefore come from the registration code, not from this data.
const ept::PointCacheTypes TestTypes = {
    {AllocateKey, &TestOperations},
    {AllocateSequence, &TestOperations},
    {AllocateTrack, &TestOperations},
};

// Rows made here share one class and one site, so the objects of both commands count in
// `counts.alive` and carry the same tag.
constexpr ept::PluginRow DummyRow(int32_t id, int32_t nameId) {
    return ept::CommandRow<DummyCommand, DummySite>(id, nameId);
}
// Three rows make five RegisterPlugin calls, because the animator row registers three kinds: 1
// export, 2 key, 3 sequence, 4 track, 5 filler. The refusal cases count by these numbers.
const ept::PluginRow Rows[] = {
    DummyRow(app::ExportCommandId, ExportName),
    ept::AnimatorRow(app::PointCacheId, PointCacheName, TestTypes),
    DummyRow(app::TrackFillerCommandId, FillerName),
};

// Turns function and object pointers of any type into plain numbers, so that they can be compared
// with each other, with 0 and with raw record slots.
template <class Entry>
uintptr_t Slot(Entry entry) {
    return reinterpret_cast<uintptr_t>(entry);
}

// A record as the host reads it, slot by slot, and the slot a member stands in.
template <class Record>
std::array<uintptr_t, sizeof(Record) / sizeof(uintptr_t)> SlotsOf(const Record& record) {
    // The length rounds down while the copy takes the whole record, so the record's size has to be
    // a multiple of a pointer's. Copying the bytes reads members of any type as numbers without
    // breaking the aliasing rules.
    std::array<uintptr_t, sizeof(Record) / sizeof(uintptr_t)> slots;
    std::memcpy(slots.data(), &record, sizeof record);
    return slots;
}
// A macro because offsetof needs the member's name, which a function cannot be given. A member at
// byte 24 stands in slot 3 when pointers have 8 bytes.
#define SLOT_OF(Record, member) static_cast<int>(offsetof(Record, member) / sizeof(uintptr_t))

int registerCalls = 0;
// Counts before forwarding, so a refused call counts too. It goes to the app's own table and not
// to the bound one, which would lead straight back here. The counter is a global because a table
// entry is a plain function pointer and carries no state.
int32_t CountingRegisterPlugin(int32_t api, int32_t kind, int32_t id, const EptText* name, const void* record,
                               int32_t size) {
    ++registerCalls;
    return app::HostInterface()->RegisterPlugin(api, kind, id, name, record, size);
}

// The module started and its resources loaded, as a host does before registration; the module code
// then reaches the host through a table that counts registrations.
class RegistrationTest : public HostTest {
protected:
    // The order matters: the module is started with the app's table, then loads the resources that
    // hold the row names, and only then is the counting table bound in place of the one passed at
    // start.
    void SetUp() override {
        HostTest::SetUp();
        counts = {};
        registerCalls = 0;
        ASSERT_EQ(module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(app::HostInterface()), 0,
                              EPT_MODULE_FILE),
                  1);
        ASSERT_EQ(module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr), 1);
        // A copy, because putting the counter into the app's own table would make
        // CountingRegisterPlugin call itself without end.
        counting = *app::HostInterface();
        counting.RegisterPlugin = CountingRegisterPlugin;
        host::BindInterface(&counting);
    }

    // Undoes SetUp in reverse. Command objects go first, while the module is still started, and
    // the count of 0 shows that no object made in the test outlived it.
    void TearDown() override {
        registry::DestroyCommandObjects();
        EXPECT_EQ(counts.alive, 0);
        module_main(EPT_ACTION_END, 0, 0, nullptr);
        // `counting` is a member of the fixture and ends with it, so the module code is turned
        // back to the app's table first.
        host::BindInterface(app::HostInterface());
        HostTest::TearDown();
    }

    // Pairs of kind and id in the order of registration. The id alone would not do, since key,
    // sequence and track share one.
    static std::vector<std::pair<int32_t, int32_t>> Registered() {
        std::vector<std::pair<int32_t, int32_t>> kinds;
        for (const registry::PluginInfo& plugin : registry::Plugins())
            kinds.emplace_back(plugin.kind, plugin.id);
        return kinds;
    }

    static std::vector<int32_t> DescriptionIds() {
        std::vector<int32_t> ids;
        for (const registry::DescriptionInfo& description : registry::Descriptions())
            ids.push_back(description.id);
        return ids;
    }

    EptHostInterface counting{};
};

using Kinds = std::vector<std::pair<int32_t, int32_t>>;
const std::pair<int32_t, int32_t> Export{EPT_KIND_COMMAND, app::ExportCommandId},
    Key{EPT_KIND_KEY, app::PointCacheId}, Sequence{EPT_KIND_SEQUENCE, app::PointCacheId},
    Track{EPT_KIND_TRACK, app::PointCacheId}, Filler{EPT_KIND_COMMAND, app::TrackFillerCommandId};
// Key and sequence share a plug-in id, so the sequence's description is filed 500000000 higher:
// for id 1002489 that is 501002489. The track has no description.
constexpr int32_t KeyDescription = app::PointCacheId, SequenceDescription = app::PointCacheId + 500000000;

// Registration ends at the first refusal and takes nothing back: what was accepted before stays. A
// kind's description goes in ahead of the kind itself, which is why a refused key still leaves
// KeyDescription behind.
TEST_F(RegistrationTest, StopsAtTheFirstRefusal) {
    struct Case {
        const char* what;
        int refuseRegistration;  // the n-th RegisterPlugin call is refused; 0: none
        bool refuseDescriptions;
        bool registered;
        Kinds plugins;
        std::vector<int32_t> descriptions;
        // Includes the refused call: with the sequence refused there are 3 calls but 2 plug-ins.
        // With descriptions refused there is 1, as the key's description fails before the host is
        // asked for the key.
        int calls;
    };
    const Case cases[] = {
        {"everything accepted",
         0,
         false,
         true,
         {Export, Key, Sequence, Track, Filler},
         {KeyDescription, SequenceDescription},
         5},
        {"first command refused", 1, false, false, {}, {}, 1},
        {"key refused", 2, false, false, {Export}, {KeyDescription}, 2},
        {"sequence refused", 3, false, false, {Export, Key}, {KeyDescription, SequenceDescription}, 3},
        {"track refused", 4, false, false, {Export, Key, Sequence}, {KeyDescription, SequenceDescription}, 4},
        {"last command refused",
         5,
         false,
         false,
         {Export, Key, Sequence, Track},
         {KeyDescription, SequenceDescription},
         5},
        {"descriptions refused", 0, true, false, {Export}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also has to end the command objects of the case before, since `counts.alive` is not
        // zeroed in this loop: the first case leaves two, and the second expects none.
        app::ResetRegistry();
        registerCalls = 0;
        // Both refusals are set in each case, even to 0 or false, so none carries over from the
        // case before.
        registry::RefuseRegistration(c.refuseRegistration);
        registry::RefuseDescriptions(c.refuseDescriptions);

        EXPECT_EQ(ept::RegisterPlugins(Rows), c.registered);
        EXPECT_EQ(Registered(), c.plugins);
        EXPECT_EQ(DescriptionIds(), c.descriptions);
        EXPECT_EQ(registerCalls, c.calls);
        // A refused command object is not left to anyone: only the accepted ones live.
        int acceptedCommands = 0;
        // The comparison adds 1 for a command and 0 for a node kind: 2 when everything is
        // accepted, 1 when the key is refused.
        for (const auto& plugin : c.plugins) acceptedCommands += plugin.first == EPT_KIND_COMMAND;
        EXPECT_EQ(counts.alive, acceptedCommands);
    }
}

// A row whose name comes out empty is passed over, not treated as a failure: the rows after it are
// still registered and the result is true.
TEST_F(RegistrationTest, EmptyNamesSkipAndCountAsRegistered) {
    const ept::PluginRow rows[] = {
        DummyRow(app::ExportCommandId, AbsentName),
        ept::AnimatorRow(app::PointCacheId, AbsentName, TestTypes),
        DummyRow(app::TrackFillerCommandId, FillerName),
    };
    EXPECT_TRUE(ept::RegisterPlugins(rows));
    EXPECT_EQ(Registered(), (Kinds{Filler}));
    // The name is looked at before the descriptions are registered, so a skipped animator row
    // leaves none behind.
    EXPECT_TRUE(registry::Descriptions().empty());
    EXPECT_EQ(counts.alive, 1);  // no object is made for a skipped command
}

TEST_F(RegistrationTest, NoMemoryForACommandFailsWithoutAskingTheHost) {
    // Given without a line number, this still matches the block tagged "dummy_command.cpp:12". The
    // first row already needs such a block, so no row reaches the host.
    app::memory::FailRequestsTagged("dummy_command.cpp");
    EXPECT_FALSE(ept::RegisterPlugins(Rows));
    EXPECT_EQ(registerCalls, 0);
    EXPECT_TRUE(registry::Plugins().empty());
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one fails and
    // the refusal does not spill into later allocations.
    app::memory::ClearFailures();
}

TEST_F(RegistrationTest, CommandRecordsCarryTheObjectAndItsEntries) {
    const ept::PluginRow rows[] = {
        DummyRow(app::ExportCommandId, ExportName),
        ept::CommandRow<PlainCommand, PlainSite>(app::TrackFillerCommandId, FillerName),
    };
    ASSERT_TRUE(ept::RegisterPlugins(rows));
    ASSERT_EQ(registry::Plugins().size(), 2u);
    EXPECT_EQ(registry::Plugins()[0].name, "Export points");
    EXPECT_EQ(registry::Plugins()[1].name, "Point cache track from folder");

    const EptCommandRecord* record = registry::CommandRecord(app::ExportCommandId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Slot(record->Destroy), Slot(ept::PluginObjectDestroy));
    EXPECT_EQ(Slot(record->Run), Slot(ept::CommandRunEntry));
    EXPECT_EQ(Slot(record->QueryState), Slot(ept::CommandQueryStateEntry));
    EXPECT_EQ(Slot(record->Restore), Slot(ept::CommandRestoreEntry));
    EXPECT_EQ(Slot(record->IgnoreValue), Slot(ept::CommandIgnoreValueEntry));
    EXPECT_NE(Slot(record->object), 0u);
    EXPECT_NE(Slot(record->secondText), 0u);
    const auto slots = SlotsOf(*record);
    for (int slot = 0; slot < EPT_COMMAND_RECORD_SLOTS; ++slot) {
        // Run to IgnoreValue is tested as a range, which relies on those entries standing together
        // in the record. Slots outside the named ones must be 0, so a newly filled member fails
        // here with its slot number until it is added.
        const bool used =
            slot == SLOT_OF(EptCommandRecord, Destroy) || slot == SLOT_OF(EptCommandRecord, object) ||
            slot == SLOT_OF(EptCommandRecord, secondText) ||
            (slot >= SLOT_OF(EptCommandRecord, Run) && slot <= SLOT_OF(EptCommandRecord, IgnoreValue));
        if (!used) {
            EXPECT_EQ(slots[slot], 0u) << "slot " << slot;
        }
    }

    // The entries reach the object's own operations, and the base's where it has none.
    EXPECT_EQ(registry::RunCommand(app::ExportCommandId, nullptr), 11);
    EXPECT_EQ(registry::QueryCommandState(app::ExportCommandId, nullptr), 0);
    EXPECT_EQ(registry::RestoreCommand(app::ExportCommandId, nullptr), 13);
    // Called through the record with the pointer the host holds, which is the inner CommandBase
    // and not the start of the block. 77 arrives only if the entry gets from there to
    // DummyCommand's override.
    record->IgnoreValue(record->object, 77);
    EXPECT_EQ(counts.fourth, 77);
    EXPECT_EQ(registry::RunCommand(app::TrackFillerCommandId, nullptr), 1);
    EXPECT_EQ(registry::QueryCommandState(app::TrackFillerCommandId, nullptr), ept::CommandEnabled);
    EXPECT_EQ(registry::RestoreCommand(app::TrackFillerCommandId, nullptr), 1);

    // Each object in a block of its own size under its own site; destroy gives the whole block back.
    const auto held = app::memory::OutstandingByTag();
    // An ASSERT because the lines below index up to 2. The resource folder's block stands between
    // the two commands, at index 1.
    ASSERT_EQ(held.size(), 3u);  // with the module's resource folder
    EXPECT_EQ(held[0].tag, "dummy_command.cpp:12");
    // The full size, with Ahead included, although the host's pointer leads to a place further
    // inside.
    EXPECT_EQ(held[0].bytes, sizeof(DummyCommand));
    EXPECT_EQ(held[2].tag, "plain_command.cpp:34");
    EXPECT_EQ(held[2].bytes, sizeof(PlainCommand));
    // TearDown calls this again, so it must do nothing when no command object is left.
    registry::DestroyCommandObjects();
    EXPECT_EQ(counts.alive, 0);
    EXPECT_EQ(app::memory::OutstandingByTag().size(), 1u);
}

TEST_F(RegistrationTest, NodeTypeRecordsCarryTheOperationsInTheHostsOrder) {
    const ept::PluginRow rows[] = {ept::AnimatorRow(app::PointCacheId, PointCacheName, TestTypes)};
    ASSERT_TRUE(ept::RegisterPlugins(rows));
    for (const registry::PluginInfo& plugin : registry::Plugins()) EXPECT_EQ(plugin.name, "Point cache");
    ASSERT_EQ(registry::Descriptions().size(), 2u);
    EXPECT_EQ(registry::Descriptions()[0].description.name, "KEanimator");
    EXPECT_EQ(registry::Descriptions()[1].description.name, "SEanimator");

    const ept::NodeOperations& op = TestOperations;
    // Indexed by operation number, so index 0 is only a filler and 14 places hold operations 1 to
    // 13. Destroy and evaluate have no place here and are compared on their own.
    const uintptr_t byNumber[14] = {
        0,
        Slot(op.initialize),
        Slot(op.ignore2),
        Slot(op.answerOne3),
        Slot(op.answerOne4),
        Slot(op.handleMessage),
        Slot(op.answerOne6),
        Slot(op.ignore7),
        Slot(op.answerZero8),
        Slot(op.answerZero9),
        Slot(op.answerZero10),
        Slot(op.answerOne11),
        Slot(op.answerOne12),
        Slot(op.answerOne13),
    };
    struct Case {
        int32_t kind;
        EptNodeAllocator allocator;
        uintptr_t hasParameters;
        uintptr_t evaluate;
    };
    // All three types are given a table with an evaluate entry, but only the track's record may
    // carry it; for key and sequence the slot must stay 0. The parameter flag is the other way
    // round.
    const Case cases[] = {
        {EPT_KIND_KEY, AllocateKey, 1, 0},
        {EPT_KIND_SEQUENCE, AllocateSequence, 1, 0},
        {EPT_KIND_TRACK, AllocateTrack, 0, Slot(op.evaluate)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(app::scene::KindWord(c.kind));
        const EptNodeTypeRecord* record = registry::NodeTypeRecord(c.kind, app::PointCacheId);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->info, 0u);
        EXPECT_EQ(Slot(record->Destroy), Slot(op.destroy));
        EXPECT_EQ(record->hasParameters, c.hasParameters);
        EXPECT_EQ(Slot(record->Allocate), Slot(c.allocator));
        for (int operation = 1; operation <= 13; ++operation) {
            // Looked up by number because the record does not keep the operations in number order:
            // 10 to 13 stand before AnswerZero9, which closes the range tested below.
            EXPECT_EQ(registry::NodeOperationEntry(*record, operation), byNumber[operation])
                << "operation " << operation;
        }
        EXPECT_EQ(Slot(record->Evaluate), c.evaluate);
        const auto slots = SlotsOf(*record);
        for (int slot = 0; slot < EPT_NODE_RECORD_SLOTS; ++slot) {
            const bool used = slot == SLOT_OF(EptNodeTypeRecord, Destroy) ||
                              slot == SLOT_OF(EptNodeTypeRecord, hasParameters) ||
                              slot == SLOT_OF(EptNodeTypeRecord, Allocate) ||
                              slot == SLOT_OF(EptNodeTypeRecord, Evaluate) ||
                              (slot >= SLOT_OF(EptNodeTypeRecord, Initialize) &&
                               slot <= SLOT_OF(EptNodeTypeRecord, AnswerZero9));
            if (!used) {
                EXPECT_EQ(slots[slot], 0u) << "slot " << slot;
            }
        }
    }
}

// The node base as the host meets it: allocated at its site, answering the defaults of a type that
// has no use for an operation, destroyed with or without its memory.
int destroyedNodes = 0;
// The operations table under test knows only NodeBase, so this destructor is reached through the
// virtual one. The count shows that the whole object was destroyed and not just its base.
class DummyNode : public ept::NodeBase {
public:
    ~DummyNode() override { ++destroyedNodes; }
};
constexpr ept::AllocationSite NodeSite{"dummy_node.cpp", 7};

using NodeBaseTest = HostTest;

TEST_F(NodeBaseTest, DefaultsAllocationAndDestroy) {
    // A global that HostTest does not reset, so the test starts it at 0 itself.
    destroyedNodes = 0;
    const ept::NodeOperations& op = ept::NodeBaseOperations;
    void* node = ept::AllocateNode<DummyNode, NodeSite>();
    ASSERT_NE(node, nullptr);
    // Exactly one block, because this fixture does not start the module and so no resource folder
    // is held.
    ASSERT_EQ(app::memory::OutstandingByTag().size(), 1u);
    EXPECT_EQ(app::memory::OutstandingByTag()[0].tag, "dummy_node.cpp:7");

    struct Answer {
        int operation;
        int32_t answer;
    };
    // The entries of a braced list are evaluated from left to right, so initialize runs before the
    // other operations. 2 and 7 return nothing and are called separately below.
    const Answer answers[] = {
        {1, op.initialize(node, nullptr)},
        {3, op.answerOne3(node, 1, 2, 3)},
        {4, op.answerOne4(node, 1, 2)},
        {5, op.handleMessage(node, nullptr, 18, nullptr)},
        {6, op.answerOne6(node, 1, 2, 3, 4, 5)},
        {8, op.answerZero8(node, 1)},
        {9, op.answerZero9(node, 1, 2, 3)},
        {10, op.answerZero10(node, 1, 2, 3)},
        {11, op.answerOne11(node, 1, 2, 3, 4)},
        {12, op.answerOne12(node, 1, 2, 3, 4, 5)},
        {13, op.answerOne13(node, 1, 2, 3, 4)},
        {14, op.evaluate(node, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0.5f, nullptr, nullptr, 0)},
    };
    // Indexed by operation number. The zeros at 0, 2 and 7 only fill places that no answer uses;
    // those at 8, 9 and 10 are real expected answers.
    const int32_t expected[15] = {0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
    for (const Answer& a : answers) EXPECT_EQ(a.answer, expected[a.operation]) << "operation " << a.operation;
    op.ignore2(node, 1);
    op.ignore7(node, 1, 2);

    // Without bit 0 the object is gone but its block stays for the host.
    op.destroy(node, 0);
    EXPECT_EQ(destroyedNodes, 1);
    EXPECT_EQ(app::memory::OutstandingByTag().size(), 1u);
    // Only raw memory is left at this point, so it is given back as a block, with no second
    // destructor call.
    host::FreeMemory(node);

    node = ept::AllocateNode<DummyNode, NodeSite>();
    op.destroy(node, EPT_NODE_DESTROY_FREE);
    EXPECT_EQ(destroyedNodes, 2);
    // A null node is accepted and runs no destructor, so the count stays at 2.
    op.destroy(nullptr, EPT_NODE_DESTROY_FREE);
    EXPECT_EQ(destroyedNodes, 2);

    app::memory::FailRequestsTagged("dummy_node.cpp");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. A failed allocation has to come back as null, with no node constructed.
    EXPECT_EQ((ept::AllocateNode<DummyNode, NodeSite>()), nullptr);
    app::memory::ClearFailures();
}

}  // namespace
