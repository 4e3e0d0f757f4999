// The host's registry: which records it accepts, what it keeps, the description service, and the
// calls through which it runs registered commands.
#include <gtest/gtest.h>

#include <functional>

#include "app/scene/scene.h"
#include "app/services/registry.h"
#include "app/services/resources.h"
#include "app/services/table.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace ept_test;
namespace registry = app::registry;

// Registers fake command and node records with the host and checks which ones it takes, what it
// keeps, and how it later calls the registered commands. A record passes through Register to the
// host, and the tests then look it up by kind and id or run it by id. The fakes note the calls
// they receive, so a test can tell whether the host reached the right entry with the right
// argument. Registry and fakes both hold shared state, which is why the fixture resets the fakes
// before each test. Descriptions take a separate way in, through a service found by library id.
constexpr int32_t CommandSize = sizeof(EptCommandRecord);
constexpr int32_t NodeSize = sizeof(EptNodeTypeRecord);

class RegistryTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The fakes record their calls in shared state; clearing it here keeps runs and destroy
        // flags of an earlier test out of the exact comparisons below.
        ResetFakes();
    }
    // Bound while the fixture object is built, which is before SetUp runs, so the host table must
    // already exist by then.
    const EptHostInterface& table = *app::HostInterface();
};

TEST_F(RegistryTest, KeepsCopiesOfAcceptedRecordsInOrder) {
    EptCommandRecord command = FakeCommandRecord();
    EptNodeTypeRecord key = FakeNodeRecord(EPT_KIND_KEY);
    EptNodeTypeRecord track = FakeNodeRecord(EPT_KIND_TRACK);
    ASSERT_EQ(Register(EPT_KIND_COMMAND, 500, "Export", &command, CommandSize), 1);
    // Key and track share the id 600 and the name on purpose: the kind is what keeps them apart.
    ASSERT_EQ(Register(EPT_KIND_KEY, 600, "Cache", &key, NodeSize), 1);
    ASSERT_EQ(Register(EPT_KIND_TRACK, 600, "Cache", &track, NodeSize), 1);

    std::vector<registry::PluginInfo> plugins = registry::Plugins();
    ASSERT_EQ(plugins.size(), 3u);
    EXPECT_EQ(plugins[0].kind, EPT_KIND_COMMAND);
    EXPECT_EQ(plugins[0].id, 500);
    EXPECT_EQ(plugins[0].name, "Export");
    EXPECT_EQ(plugins[2].kind, EPT_KIND_TRACK);
    EXPECT_EQ(plugins[2].name, "Cache");

    // The caller's record may go once RegisterPlugin returns.
    EptNodeAllocator allocator = key.Allocate;
    // Wiping the caller's record shows that the registry kept a copy and not a pointer. The
    // allocator is saved first because it is the value the copy is compared with.
    key = EptNodeTypeRecord{};
    const EptNodeTypeRecord* kept = registry::NodeTypeRecord(EPT_KIND_KEY, 600);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Allocate, allocator);
    // A lookup needs both kind and id to match: 600 is taken as a key and a track but not as a
    // sequence. Command 500 is not reachable through the node lookup, nor node 600 through the
    // command lookup.
    EXPECT_EQ(registry::NodeTypeRecord(EPT_KIND_SEQUENCE, 600), nullptr);
    EXPECT_EQ(registry::NodeTypeRecord(EPT_KIND_COMMAND, 500), nullptr);
    ASSERT_NE(registry::CommandRecord(500), nullptr);
    EXPECT_EQ(registry::CommandRecord(500)->object, command.object);
    EXPECT_EQ(registry::CommandRecord(600), nullptr);
}

TEST_F(RegistryTest, RefusesRecordsThatDoNotFitTheirKind) {
    struct Case {
        const char* what;
        int32_t kind;
        // Gets everything that is about to be passed and damages one thing, so a refusal can be
        // put down to that one change. The node cases damage the first and last operations, among
        // others, so a check that stops early would be noticed.
        std::function<void(EptCommandRecord&, EptNodeTypeRecord&, int32_t& size, int32_t& api,
                           std::string& name)>
            spoil;
    };
    const Case cases[] = {
        {"wrong api", EPT_KIND_COMMAND, [](auto&, auto&, int32_t&, int32_t& api, auto&) { api = 8100; }},
        {"unknown kind", 8, [](auto&, auto&, auto&, auto&, auto&) {}},
        {"command of node size", EPT_KIND_COMMAND,
         [](auto&, auto&, int32_t& size, auto&, auto&) { size = NodeSize; }},
        {"key of command size", EPT_KIND_KEY,
         [](auto&, auto&, int32_t& size, auto&, auto&) { size = CommandSize; }},
        {"command record short by a slot", EPT_KIND_COMMAND,
         [](auto&, auto&, int32_t& size, auto&, auto&) { size -= sizeof(uintptr_t); }},
        {"empty name", EPT_KIND_SEQUENCE,
         [](auto&, auto&, auto&, auto&, std::string& name) { name.clear(); }},
        {"command without destroy", EPT_KIND_COMMAND,
         [](EptCommandRecord& c, auto&, auto&, auto&, auto&) { c.Destroy = nullptr; }},
        {"command without object", EPT_KIND_COMMAND,
         [](EptCommandRecord& c, auto&, auto&, auto&, auto&) { c.object = nullptr; }},
        {"command without Run", EPT_KIND_COMMAND,
         [](EptCommandRecord& c, auto&, auto&, auto&, auto&) { c.Run = nullptr; }},
        {"command without QueryState", EPT_KIND_COMMAND,
         [](EptCommandRecord& c, auto&, auto&, auto&, auto&) { c.QueryState = nullptr; }},
        {"command without Restore", EPT_KIND_COMMAND,
         [](EptCommandRecord& c, auto&, auto&, auto&, auto&) { c.Restore = nullptr; }},
        {"command without the fourth entry", EPT_KIND_COMMAND,
         [](EptCommandRecord& c, auto&, auto&, auto&, auto&) { c.IgnoreValue = nullptr; }},
        {"key without destroy", EPT_KIND_KEY,
         [](auto&, EptNodeTypeRecord& n, auto&, auto&, auto&) { n.Destroy = nullptr; }},
        {"sequence without allocator", EPT_KIND_SEQUENCE,
         [](auto&, EptNodeTypeRecord& n, auto&, auto&, auto&) { n.Allocate = nullptr; }},
        {"key without its first operation", EPT_KIND_KEY,
         [](auto&, EptNodeTypeRecord& n, auto&, auto&, auto&) { n.Initialize = nullptr; }},
        {"track without its last operation", EPT_KIND_TRACK,
         [](auto&, EptNodeTypeRecord& n, auto&, auto&, auto&) { n.AnswerZero9 = nullptr; }},
        {"track without evaluate", EPT_KIND_TRACK,
         [](auto&, EptNodeTypeRecord& n, auto&, auto&, auto&) { n.Evaluate = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EptCommandRecord command = FakeCommandRecord();
        EptNodeTypeRecord node = FakeNodeRecord(c.kind);
        // Kind 8 is sent with a sound command record of the right size, which leaves the kind
        // itself as the reason for the refusal.
        bool isCommand = c.kind == EPT_KIND_COMMAND || c.kind == 8;
        int32_t size = isCommand ? CommandSize : NodeSize;
        int32_t api = EPT_REGISTER_API;
        std::string name = "Plug-in";
        // Taken before the damage because a case may clear the object or its Destroy entry. The
        // refused object still has to be freed by the test, and this copy has both.
        const EptCommandRecord unspoiled = command;
        c.spoil(command, node, size, api, name);
        const void* record = isCommand ? static_cast<const void*>(&command) : &node;
        EXPECT_EQ(Register(c.kind, 700, name, record, size, api), 0);
        // Refusal must leave no trace: the list stays empty, so the id 700 is free again for the
        // next case.
        EXPECT_TRUE(registry::Plugins().empty());
        FreeFakeCommand(unspoiled);
    }
    // Null name and null record together, with a valid kind, size and api, must be refused and not
    // read.
    EXPECT_EQ(table.RegisterPlugin(EPT_REGISTER_API, EPT_KIND_KEY, 700, nullptr, nullptr, NodeSize), 0);
}

TEST_F(RegistryTest, AKindAndIdPairRegistersOnce) {
    EptNodeTypeRecord key = FakeNodeRecord(EPT_KIND_KEY);
    EptNodeTypeRecord sequence = FakeNodeRecord(EPT_KIND_SEQUENCE);
    EXPECT_EQ(Register(EPT_KIND_KEY, 800, "Cache", &key, NodeSize), 1);
    // A new name does not help: kind and id are the key, and this pair is taken. The sequence
    // below reuses both the id and the name and is accepted because its kind differs.
    EXPECT_EQ(Register(EPT_KIND_KEY, 800, "Other", &key, NodeSize), 0);
    EXPECT_EQ(Register(EPT_KIND_SEQUENCE, 800, "Cache", &sequence, NodeSize), 1);
    EXPECT_EQ(registry::Plugins().size(), 2u);
}

TEST_F(RegistryTest, RefusesTheChosenRegistrationOnly) {
    EptNodeTypeRecord key = FakeNodeRecord(EPT_KIND_KEY);
    // The argument is the position of the registration to refuse, counted from 1. The second is
    // turned away although its record is sound, and the third is accepted, so the list ends with
    // ids 1 and 3.
    registry::RefuseRegistration(2);
    EXPECT_EQ(Register(EPT_KIND_KEY, 1, "A", &key, NodeSize), 1);
    EXPECT_EQ(Register(EPT_KIND_KEY, 2, "B", &key, NodeSize), 0);
    EXPECT_EQ(Register(EPT_KIND_KEY, 3, "C", &key, NodeSize), 1);
    std::vector<registry::PluginInfo> plugins = registry::Plugins();
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[1].id, 3);
}

TEST_F(RegistryTest, DescriptionServiceRegistersDescriptionsTheResourcesHold) {
    // Loads the resources from the source tree, so the description names used below must exist
    // there. The test owns the handle and frees it at the end.
    EptResources* resources = app::resources::Load(EPT_SOURCE_DIR "/res");
    ASSERT_NE(resources, nullptr);
    auto service = static_cast<const EptDescriptionService*>(table.FindLibrary(EPT_DESCRIPTION_LIBRARY));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->version, EPT_DESCRIPTION_LIBRARY_VERSION);
    // An id the host does not know gives null and not some default service.
    EXPECT_EQ(table.FindLibrary(EPT_DESCRIPTION_LIBRARY + 1), nullptr);

    EXPECT_NE(service->RegisterDescription(1002489, "KEanimator", resources), 0);
    // A name the resources lack and a null resource handle are both refused. The fresh ids 1002490
    // and 1002491 rule out a taken id as the reason.
    EXPECT_EQ(service->RegisterDescription(1002490, "NoSuchDescription", resources), 0);
    EXPECT_EQ(service->RegisterDescription(1002491, "KEanimator", nullptr), 0);
    EXPECT_EQ(service->RegisterDescription(1002489, "SEanimator", resources), 0) << "id taken";

    std::vector<registry::DescriptionInfo> descriptions = registry::Descriptions();
    // Of the four calls above one succeeded, so a refused call must not leave a partly filled
    // entry behind.
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0].id, 1002489);
    EXPECT_EQ(descriptions[0].description.name, "KEanimator");
    ASSERT_EQ(descriptions[0].description.parameters.size(), 2u);
    EXPECT_EQ(descriptions[0].description.parameters[0].id, 1000);

    registry::RefuseDescriptions(true);
    // Uses an id that is still free, so the switch set just before is what makes this call fail.
    EXPECT_EQ(service->RegisterDescription(501002489, "SEanimator", resources), 0);
    // This affects the lookup of the library, a different failure from a service that is present
    // but refuses.
    registry::RemoveDescriptionLibrary(true);
    EXPECT_EQ(table.FindLibrary(EPT_DESCRIPTION_LIBRARY), nullptr);
    app::resources::Free(resources);
}

TEST_F(RegistryTest, RunsCommandsThroughTheirEntriesUntilTheirObjectsAreDestroyed) {
    EptCommandRecord command = FakeCommandRecord();
    ASSERT_EQ(Register(EPT_KIND_COMMAND, 900, "Run me", &command, CommandSize), 1);
    EptDocument* document = app::scene::CreateDocument();
    // Its address alone matters: RestoreCommand must hand the same pointer on to the command's
    // entry, which the recorded restores confirm.
    int hostData = 0;

    EXPECT_EQ(registry::RunCommand(900, document), 1);
    EXPECT_EQ(registry::QueryCommandState(900, document), EPT_COMMAND_ENABLED);
    EXPECT_EQ(registry::RestoreCommand(900, &hostData), 1);
    EXPECT_EQ(Fakes().runs, std::vector<EptDocument*>{document});
    EXPECT_EQ(Fakes().restores, std::vector<void*>{&hostData});
    // An empty result means that no command was there to run, which a caller can tell apart from
    // any number a command returns.
    EXPECT_EQ(registry::RunCommand(901, document), std::nullopt);

    registry::DestroyCommandObjects();
    // The second call must find nothing left to destroy; a second destroy would free the same
    // object twice. The recorded flags hold one entry after both calls.
    registry::DestroyCommandObjects();
    EXPECT_EQ(Fakes().destroyFlags, std::vector<int32_t>{EPT_NODE_DESTROY_FREE}) << "destroyed once";
    // Without its object the command can no longer be run, so the answer is the same as for an
    // unknown id. The registration itself is still listed.
    EXPECT_EQ(registry::RunCommand(900, document), std::nullopt);
    EXPECT_EQ(registry::Plugins().size(), 1u);
}

TEST_F(RegistryTest, ResetDestroysCommandObjectsStillHeld) {
    EptCommandRecord command = FakeCommandRecord();
    ASSERT_EQ(Register(EPT_KIND_COMMAND, 900, "Run me", &command, CommandSize), 1);
    // Unlike DestroyCommandObjects, a reset also forgets the registration: the object is destroyed
    // once, then both the list and the lookup come back empty.
    app::ResetRegistry();
    EXPECT_EQ(Fakes().destroyFlags, std::vector<int32_t>{EPT_NODE_DESTROY_FREE});
    EXPECT_TRUE(registry::Plugins().empty());
    EXPECT_EQ(registry::CommandRecord(900), nullptr);
}

}  // namespace
