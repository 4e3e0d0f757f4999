// The module's dialog base as the host drives it: the host's messages arrive as the base's calls,
// and the base's calls reach the host's window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/services/dialogs.h"
#include "app/services/module_contract.h"
#include "host/dialog.h"
#include "host/resource_files.h"
#include "tests/support/host_fixture.h"

namespace {

namespace dialogs = app::dialogs;

constexpr int32_t Layout = 10013;

// Notes every call the host's messages turn into.
class NotingDialog : public host::Dialog {
public:
    explicit NotingDialog(EptResources* resources) : resources_(resources) {}

    int32_t BuildLayout() override {
        calls.push_back("build");
        return LoadLayout(Layout, resources_);
    }
    int32_t FillFields() override {
        calls.push_back("fill");
        SetText(app::ConverterSourceField, host::Text("from fill"));
        return 1;
    }
    int32_t OnCommand(int32_t id, void*) override {
        calls.push_back("command " + std::to_string(id));
        return 40 + id;
    }
    int32_t OnClosed() override {
        calls.push_back("closed");
        return 1;
    }

    std::vector<std::string> calls;

private:
    EptResources* resources_;
};

class DialogBaseTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        resources =
            host::LoadResources(ept_test::ModulePath(std::filesystem::path(EPT_MODULE_FILE).parent_path()));
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override {
        host::FreeResources(resources);
        HostTest::TearDown();
    }
    EptResources* resources = nullptr;
};

TEST_F(DialogBaseTest, HostMessagesBecomeTheDialogsCalls) {
    {
        NotingDialog dialog(resources);
        EXPECT_FALSE(dialog.Close());  // not open yet
        ASSERT_TRUE(dialog.Open(host::NonModalDialog, app::ConverterCommandId, -1, -1, 0, 0));
        EXPECT_EQ(dialog.calls, (std::vector<std::string>{"build", "fill"}));
        EXPECT_EQ(dialogs::FieldText(dialog.Handle(), app::ConverterSourceField), "from fill");

        ASSERT_TRUE(dialogs::Type(dialog.Handle(), app::ConverterTargetField, "typed/folder"));
        EXPECT_EQ(dialog.GetText(app::ConverterTargetField).Length(), 12);
        EXPECT_EQ(dialogs::Press(dialog.Handle(), app::ConverterRunButton), 41);  // the call's own answer
        EXPECT_TRUE(dialogs::CloseWindow(dialog.Handle()));
        EXPECT_EQ(dialog.calls,
                  (std::vector<std::string>{"build", "fill", "command 10017", "command 1", "closed"}));
        EXPECT_FALSE(dialog.SetText(12345, host::Text("no such field")));
    }
    EXPECT_EQ(dialogs::LiveHandles(), 0u);  // the host side goes with the object
}

// A dialog that overrides nothing still opens (with no controls) and answers for what it is sent.
TEST_F(DialogBaseTest, BaseAnswersOnItsOwn) {
    host::Dialog dialog;
    ASSERT_TRUE(dialog.Open(host::NonModalDialog, app::ConverterCommandId, -1, -1, 0, 0));
    EXPECT_EQ(dialog.HandleMessage(EPT_DIALOG_COMMAND, 7, nullptr), 1);
    EXPECT_EQ(dialog.HandleMessage(99, 0, nullptr), 0);
    EXPECT_TRUE(dialog.Close());
    EXPECT_FALSE(dialog.Close());
}

}  // namespace
