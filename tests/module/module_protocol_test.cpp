// The module's action protocol, driven from the outside: the built module file, loaded as a host
// loads it, against the host's own table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/services/memory.h"
#include "app/services/module_file.h"
#include "app/services/registry.h"
#include "app/services/resources.h"
#include "app/services/table.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

// A copy of the built module in a folder of its own, so that every test starts from a freshly
// loaded module, with or without its res/ folder beside it.
class ModuleProtocolTest : public HostTest {
protected:
    void Load(bool withResources = true, std::string_view folderName = "module") {
        const fs::path built(EPT_MODULE_FILE);
        const fs::path folder = temp.MakeFolder(folderName);
        fs::copy_file(built, folder / built.filename(), fs::copy_options::overwrite_existing);
        if (withResources) fs::copy(built.parent_path() / "res", folder / "res", fs::copy_options::recursive);
        std::string error;
        module = app::ModuleFile::Open((folder / built.filename()).string(), error);
        ASSERT_TRUE(module) << error;
    }

    void TearDown() override {
        module.reset();
        HostTest::TearDown();
    }

    int32_t Start(const EptHostInterface* table, const char* path) {
        return module->Call(EPT_ACTION_START, reinterpret_cast<intptr_t>(table), 0, path);
    }
    int32_t Call(int32_t action, intptr_t first = 0) { return module->Call(action, first, 0, nullptr); }
    int32_t Message(intptr_t id) { return Call(EPT_ACTION_MESSAGE, id); }
    int32_t End() { return module->End(); }

    // The host's table as a host of an older version would give it.
    static EptHostInterface OldTable() {
        EptHostInterface table = *app::HostInterface();
        table.version = EPT_MINIMUM_INTERFACE_VERSION - 1;
        return table;
    }

    std::unique_ptr<app::ModuleFile> module;
};

int strayResourceLoads = 0;
EptResources* CountingLoadResources(const EptPath*) {
    ++strayResourceLoads;
    return nullptr;
}

TEST_F(ModuleProtocolTest, LaterStartsKeepTheFirstTableAndPath) {
    Load();
    ASSERT_EQ(module->Start(), 1);

    // Neither tested nor taken: an old table whose resource loading would be noticed, and no path.
    EptHostInterface other = OldTable();
    strayResourceLoads = 0;
    other.LoadResources = CountingLoadResources;
    EXPECT_EQ(Start(&other, nullptr), 1);

    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);  // through the first table, beside the first path
    EXPECT_EQ(strayResourceLoads, 0);
    EXPECT_EQ(app::resources::LiveHandles(), 1u);
    EXPECT_EQ(End(), 1);
    EXPECT_EQ(End(), 1);
}

// The module finds its folder from its path through a text; a name that is not UTF-8 (Latin-1
// here, as older systems wrote them) must keep its bytes on that way.
TEST_F(ModuleProtocolTest, AModuleInAFolderNamedInAnotherEncodingLoadsItsResources) {
    Load(true, "Modul f\xFCr caf\xE9");
    ASSERT_EQ(module->Start(), 1);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);
    EXPECT_EQ(app::resources::LiveHandles(), 1u);
    EXPECT_EQ(End(), 1);
}

TEST_F(ModuleProtocolTest, ResourcesStayUntilTheLastEnd) {
    Load();
    ASSERT_EQ(module->Start(), 1);
    ASSERT_EQ(module->Start(), 1);
    ASSERT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);

    EXPECT_EQ(End(), 1);
    EXPECT_EQ(app::resources::LiveHandles(), 1u);

    EXPECT_EQ(End(), 1);
    EXPECT_EQ(app::resources::LiveHandles(), 0u);
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u) << app::memory::LeakReport();

    // An end too many changes nothing: the next start is a first start again, and is tested.
    EXPECT_EQ(End(), 1);
    const EptHostInterface old = OldTable();
    EXPECT_EQ(Start(&old, module->Path().c_str()), EPT_ANSWER_REFUSED);
    EXPECT_EQ(module->Start(), 1);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);
    EXPECT_EQ(End(), 1);
    EXPECT_EQ(app::resources::LiveHandles(), 0u);
}

TEST_F(ModuleProtocolTest, RefusedStartsLeaveNoTrace) {
    Load();
    const EptHostInterface old = OldTable();
    const std::string tooLong = "/" + std::string(1023, 'a');  // 1024 characters: no room for the zero
    struct Case {
        const char* what;
        const EptHostInterface* table;
        const char* path;
    };
    const Case cases[] = {
        {"no table", nullptr, module->Path().c_str()},
        {"version below 7500", &old, module->Path().c_str()},
        {"no path", app::HostInterface(), nullptr},
        {"path too long to keep", app::HostInterface(), tooLong.c_str()},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        EXPECT_EQ(Start(refused.table, refused.path), EPT_ANSWER_REFUSED);
        EXPECT_EQ(Start(refused.table, refused.path), EPT_ANSWER_REFUSED);  // tested again: not counted
    }
    // What a refused start was given was not kept: a proper start is tested and remembers its own.
    EXPECT_EQ(module->Start(), 1);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);
    EXPECT_EQ(End(), 1);
}

// Tables from 7500 on are taken, the first ones without the block file calls among them.
TEST_F(ModuleProtocolTest, TablesFromTheMinimumVersionOnAreAccepted) {
    Load();
    for (int32_t version : {int32_t{EPT_MINIMUM_INTERFACE_VERSION}, int32_t{EPT_INTERFACE_VERSION}, 9999}) {
        SCOPED_TRACE(version);
        EptHostInterface table = *app::HostInterface();
        table.version = version;
        if (version < EPT_BLOCK_FILE_INTERFACE_VERSION) {
            table.ReadFloat32Array = nullptr;
            table.WriteFloat32Array = nullptr;
        }
        EXPECT_EQ(Start(&table, module->Path().c_str()), 1);
        EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);
        EXPECT_EQ(End(), 1);
    }
}

TEST_F(ModuleProtocolTest, LongestPathThatFitsIsKept) {
    Load();
    // 1023 characters, accepted as they stand; the folder they name does not exist.
    std::string longest = fs::path(module->Path()).parent_path().string() + "/";
    longest += std::string(1023 - longest.size() - 5, 'x') + "/m.so";
    ASSERT_EQ(longest.size(), 1023u);
    EXPECT_EQ(Start(app::HostInterface(), longest.c_str()), 1);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), EPT_ANSWER_UNHANDLED);
    EXPECT_EQ(End(), 1);
}

TEST_F(ModuleProtocolTest, ResourcesLoadOnceWhateverTheOutcome) {
    Load(/*withResources=*/false);
    ASSERT_EQ(module->Start(), 1);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), EPT_ANSWER_UNHANDLED);

    // Resources that appear later are not looked for again; the answer repeats.
    const fs::path built(EPT_MODULE_FILE);
    fs::copy(built.parent_path() / "res", fs::path(module->Path()).parent_path() / "res",
             fs::copy_options::recursive);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), EPT_ANSWER_UNHANDLED);
    EXPECT_EQ(app::resources::LiveHandles(), 0u);

    // With no names, registration has nothing to register, and that is success.
    EXPECT_EQ(module->Register(), 1);
    EXPECT_TRUE(app::registry::Plugins().empty());
    EXPECT_EQ(End(), 1);
}

TEST_F(ModuleProtocolTest, SecondLoadRepeatsTheFirstSuccess) {
    Load();
    ASSERT_EQ(module->Start(), 1);
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);
    fs::remove_all(fs::path(module->Path()).parent_path() / "res");
    EXPECT_EQ(Message(EPT_MESSAGE_LOAD_RESOURCES), 1);
    EXPECT_EQ(app::resources::LiveHandles(), 1u);
    EXPECT_EQ(End(), 1);
}

TEST_F(ModuleProtocolTest, OtherActionsAndMessages) {
    Load();
    ASSERT_EQ(module->Start(), 1);
    struct Case {
        int32_t action;
        intptr_t first;
        int32_t answer;
    };
    const Case cases[] = {
        {EPT_ACTION_QUERY, 0, EPT_ANSWER_QUERY},
        {0, 0, EPT_ANSWER_UNHANDLED},
        {5, 0, EPT_ANSWER_UNHANDLED},
        {7, 0, EPT_ANSWER_UNHANDLED},
        {-1, 0, EPT_ANSWER_UNHANDLED},
        {-2147483647 - 1, 0, EPT_ANSWER_UNHANDLED},
        {EPT_ACTION_MESSAGE, EPT_MESSAGE_NONE, 1},
        {EPT_ACTION_MESSAGE, 2, EPT_ANSWER_UNHANDLED},
        {EPT_ACTION_MESSAGE, -1, EPT_ANSWER_UNHANDLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("action " + std::to_string(c.action) + ", first " + std::to_string(c.first));
        EXPECT_EQ(Call(c.action, c.first), c.answer);
    }
    EXPECT_EQ(app::resources::LiveHandles(), 0u);  // none of them loaded anything
    EXPECT_EQ(End(), 1);
}

TEST_F(ModuleProtocolTest, FullCycleGivesEverythingBack) {
    Load();
    ASSERT_EQ(module->Start(), 1);
    ASSERT_EQ(module->LoadResources(), 1);
    ASSERT_EQ(module->Register(), 1);
    ASSERT_EQ(End(), 1);
    EXPECT_EQ(app::resources::LiveHandles(), 0u);
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u) << app::memory::LeakReport();
}

TEST_F(ModuleProtocolTest, UnloadingGivesBackWhatNoEndReleased) {
    Load();
    ASSERT_EQ(module->Start(), 1);
    ASSERT_EQ(module->LoadResources(), 1);
    const auto held = app::memory::OutstandingByTag();  // the remembered folder
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].tag, "host_resource.cpp:59");
    EXPECT_EQ(held[0].blocks, 1u);
    module.reset();
    EXPECT_EQ(app::resources::LiveHandles(), 0u);
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u) << app::memory::LeakReport();
}

TEST(ModuleFile, ExportsModuleMainAlone) {
    const std::string command = std::string("nm -D --defined-only '") + EPT_MODULE_FILE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const auto nameAt = text.find_last_of(' ');
        exported.insert(nameAt == std::string::npos ? text : text.substr(nameAt + 1));
    }
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(exported, std::set<std::string>{"module_main"});
}

}  // namespace
