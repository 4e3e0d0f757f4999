// Dialog windows: built through the dialog's routine from layout resources, and driven as a user
// would by typing into fields and pressing buttons.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/services/dialogs.h"
#include "app/services/module_contract.h"
#include "app/services/resources.h"
#include "app/services/table.h"
#include "host/text.h"
#include "tests/support/host_fixture.h"

namespace {

namespace dialogs = app::dialogs;
namespace resources = app::resources;

// Opens and drives one fake dialog through the host table, on a layout that has one field, 10, and
// one button, 1. Opening makes the host call FakeDialog::Routine, which records the message and
// calls back into the table to load the layout and fill the field. Tests then compare the recorded
// messages, in order, with what they expect and read the window's state from the dialogs
// functions. The resources and the handle must both be set in the fake before a test opens it,
// which SetUp does.
const char* const SmallLayout =
    "dialog 500 \"Small\"\n"
    "    field 10 \"Name\"\n"
    "    button 1 \"OK\"\n"
    "end\n";

// A dialog object as the module would make one: its routine builds layout `layout` and fills field 10.
struct FakeDialog {
    // Known only after CreateDialogHandle has been given this object's address, so it is set from
    // the result; the routine needs it once messages arrive.
    EptDialog* handle = nullptr;
    EptResources* resources = nullptr;
    // A test picks an id the resources lack, such as 999, to make the build fail.
    int32_t layout = 500;
    std::string fill = "filled";
    // What the routine answers to a command; a value other than 1 shows that Press hands back the
    // routine's own answer.
    int32_t commandAnswer = 1;
    std::vector<std::pair<int32_t, int32_t>> heard;  // message, id

    // Static because the table takes a plain function pointer. The object comes back as the
    // pointer given at creation, so the fake must stay at its address while the handle lives.
    static int32_t Routine(void* object, int32_t message, int32_t id, void*) {
        auto& self = *static_cast<FakeDialog*>(object);
        const EptHostInterface& table = *app::HostInterface();
        // Recorded before the message is handled, so a build that fails is still heard.
        self.heard.push_back({message, id});
        switch (message) {
            case EPT_DIALOG_BUILD_LAYOUT:
                // The load's result is the answer to the message: 0 keeps the window closed and no
                // fill message follows.
                return table.LoadDialogLayout(self.handle, self.layout, self.resources);
            case EPT_DIALOG_FILL_FIELDS: {
                // Lives only until the return, yet the field is read later, so the field must keep
                // its own copy.
                host::Text text(self.fill.c_str());
                return table.SetDialogText(self.handle, 10, text.Handle());
            }
            case EPT_DIALOG_COMMAND: return self.commandAnswer;
            default: return 1;
        }
    }
};

class DialogsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        fake.resources = LoadLayouts("layouts", SmallLayout);
        ASSERT_NE(fake.resources, nullptr);
        fake.handle = table.CreateDialogHandle(&FakeDialog::Routine, &fake);
        ASSERT_NE(fake.handle, nullptr);
    }

    // Gives back what the fixture took, as a module would, before the fixture checks for leftovers.
    void TearDown() override {
        // A test may have destroyed the handle already, or SetUp may have failed before making
        // one; the call accepts both.
        table.DestroyDialogHandle(fake.handle);
        // Goes through the list and not fake.resources, which tests replace and which then names
        // only the last set loaded.
        for (EptResources* layouts : loaded) resources::Free(layouts);
        HostTest::TearDown();
    }

    // Writes the layout text into its own folder under the temporary one and loads that folder. A
    // set that loads is remembered for TearDown; one that does not gives null and is not
    // remembered.
    EptResources* LoadLayouts(const std::string& folder, const std::string& text) {
        temp.WriteBytes(folder + "/dialogs.res", text);
        EptResources* layouts = resources::Load(temp.File(folder).string());
        if (layouts) loaded.push_back(layouts);
        return layouts;
    }

    int32_t Open() {
        return table.OpenDialog(fake.handle, EPT_DIALOG_NON_MODAL, app::ConverterCommandId, -1, -1, 0, 0);
    }

    const EptHostInterface& table = *app::HostInterface();
    FakeDialog fake;
    std::vector<EptResources*> loaded;
};

using Heard = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(DialogsTest, OpeningBuildsTheLayoutThenFillsTheFields) {
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(fake.heard, (Heard{{EPT_DIALOG_BUILD_LAYOUT, 0}, {EPT_DIALOG_FILL_FIELDS, 0}}));
    EXPECT_TRUE(dialogs::IsOpen(fake.handle));
    EXPECT_EQ(dialogs::OpenDialogOf(app::ConverterCommandId), fake.handle);
    EXPECT_EQ(dialogs::OpenDialogs(), std::vector<EptDialog*>{fake.handle});
    EXPECT_EQ(dialogs::FieldText(fake.handle, 10), "filled");
    EXPECT_EQ(fake.handle->title, "Small");

    EXPECT_EQ(Open(), 1) << "an open window is not built again";
    EXPECT_EQ(fake.heard.size(), 2u);
}

TEST_F(DialogsTest, AWindowWhoseBuildFailsStaysClosed) {
    fake.layout = 999;
    EXPECT_EQ(Open(), 0);
    EXPECT_FALSE(dialogs::IsOpen(fake.handle));
    EXPECT_EQ(fake.heard, (Heard{{EPT_DIALOG_BUILD_LAYOUT, 0}}));
    EXPECT_EQ(dialogs::OpenDialogOf(app::ConverterCommandId), nullptr);
}

TEST_F(DialogsTest, FieldTextsGoOnlyToFields) {
    ASSERT_EQ(Open(), 1);
    host::Text text("typed");
    EXPECT_EQ(table.SetDialogText(fake.handle, 10, text.Handle()), 1);
    EXPECT_EQ(table.SetDialogText(fake.handle, 1, text.Handle()), 0) << "a button has no text";
    // Control 11 is not in the layout at all, while 1 above exists but is of the wrong kind.
    EXPECT_EQ(table.SetDialogText(fake.handle, 11, text.Handle()), 0);

    host::Text out("unchanged");
    EXPECT_EQ(table.GetDialogText(fake.handle, 11, out.Handle()), 0);
    EXPECT_EQ(out, host::Text("unchanged"));
    EXPECT_EQ(table.GetDialogText(fake.handle, 10, out.Handle()), 1);
    EXPECT_EQ(out, host::Text("typed"));
    EXPECT_EQ(table.GetDialogText(nullptr, 10, out.Handle()), 0);
}

TEST_F(DialogsTest, TypingAndPressingReachTheRoutine) {
    ASSERT_EQ(Open(), 1);
    fake.heard.clear();
    EXPECT_TRUE(dialogs::Type(fake.handle, 10, "/data/walk"));
    EXPECT_EQ(dialogs::FieldText(fake.handle, 10), "/data/walk");
    fake.commandAnswer = 7;
    EXPECT_EQ(dialogs::Press(fake.handle, 1), 7);
    // Typing reaches the routine as a command too, with the field's id where a press has the
    // button's.
    EXPECT_EQ(fake.heard, (Heard{{EPT_DIALOG_COMMAND, 10}, {EPT_DIALOG_COMMAND, 1}}));

    EXPECT_EQ(dialogs::Press(fake.handle, 2), std::nullopt) << "no such button";
    EXPECT_EQ(dialogs::Press(fake.handle, 10), std::nullopt) << "a field is no button";
    EXPECT_FALSE(dialogs::Type(fake.handle, 1, "x"));
    // Still the two from before: none of the three refused inputs was passed on to the routine.
    EXPECT_EQ(fake.heard.size(), 2u);
}

TEST_F(DialogsTest, ClosedWindowsTakeNoInputAndReopenFresh) {
    ASSERT_EQ(Open(), 1);
    dialogs::Type(fake.handle, 10, "typed");
    EXPECT_EQ(table.CloseDialog(fake.handle), 1);
    EXPECT_EQ(table.CloseDialog(fake.handle), 0);
    EXPECT_FALSE(dialogs::IsOpen(fake.handle));
    EXPECT_EQ(dialogs::Press(fake.handle, 1), std::nullopt);
    EXPECT_FALSE(dialogs::Type(fake.handle, 10, "x"));

    fake.heard.clear();
    // Differs from both the first fill and the typed text, so the field shows which of the three
    // the reopened window holds.
    fake.fill = "refilled";
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(fake.heard, (Heard{{EPT_DIALOG_BUILD_LAYOUT, 0}, {EPT_DIALOG_FILL_FIELDS, 0}}));
    EXPECT_EQ(dialogs::FieldText(fake.handle, 10), "refilled");

    fake.heard.clear();
    EXPECT_TRUE(dialogs::CloseWindow(fake.handle));
    EXPECT_EQ(fake.heard, (Heard{{EPT_DIALOG_CLOSED, 0}})) << "the user's close is told to the dialog";
    EXPECT_FALSE(dialogs::CloseWindow(fake.handle));
}

TEST_F(DialogsTest, RestoreOpensTheSameWay) {
    int hostData = 0;
    EXPECT_EQ(table.RestoreDialog(fake.handle, app::ConverterCommandId, &hostData), 1);
    EXPECT_EQ(fake.heard, (Heard{{EPT_DIALOG_BUILD_LAYOUT, 0}, {EPT_DIALOG_FILL_FIELDS, 0}}));
    EXPECT_EQ(dialogs::OpenDialogOf(app::ConverterCommandId), fake.handle);
    // The address is compared, so the host keeps the caller's pointer and not a copy of what it
    // points to.
    EXPECT_EQ(fake.handle->hostData, &hostData);
}

TEST_F(DialogsTest, DestroyingAHandleClosesItsWindow) {
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(dialogs::LiveHandles(), 1u);
    table.DestroyDialogHandle(fake.handle);
    // Passes a handle that is already destroyed, as Open does below, so the host has to tell
    // whether a handle is live before using it.
    table.DestroyDialogHandle(fake.handle);
    table.DestroyDialogHandle(nullptr);
    EXPECT_EQ(dialogs::LiveHandles(), 0u);
    EXPECT_TRUE(dialogs::OpenDialogs().empty());
    EXPECT_EQ(Open(), 0) << "a destroyed handle opens nothing";
}

TEST_F(DialogsTest, ALayoutMustHoldTheControlsItNeeds) {
    struct Control {
        const char* line;
    };
    const char* const controls[] = {"field 10016 \"OBJ folder\"",  "button 10014 \"Browse...\"",
                                    "field 10017 \"Point files\"", "button 10015 \"Browse...\"",
                                    "button 1 \"Convert\"",        "button 2 \"Cancel\""};
    // States the kind and the id of each control the layout must hold; it creates none of them
    // itself.
    const char* const needs =
        "    needs field 10016 field 10017 button 10014 button 10015 button 1 button 2\n";
    // Builds the layout with one control line left out but still named as needed. With 2, field
    // 10017 is missing; with -1 no index matches and all six stay.
    auto layoutWithout = [&](int leftOut) {
        std::string text = std::string("dialog 10013 \"Convert\"\n") + needs;
        for (int i = 0; i < 6; ++i)
            if (i != leftOut) text += std::string("    ") + controls[i] + "\n";
        return text + "end\n";
    };
    fake.layout = 10013;
    fake.resources = LoadLayouts("complete", layoutWithout(-1));
    EXPECT_EQ(table.LoadDialogLayout(fake.handle, 10013, fake.resources), 1);
    // Six, not twelve: the needs line adds no controls.
    EXPECT_EQ(fake.handle->controls.size(), 6u);

    // Each layout is tried twice, by a direct load and by Open, which loads the same id through
    // the routine because fake.layout is 10013.
    for (int leftOut = 0; leftOut < 6; ++leftOut) {
        SCOPED_TRACE(controls[leftOut]);
        fake.resources = LoadLayouts("without" + std::to_string(leftOut), layoutWithout(leftOut));
        EXPECT_EQ(table.LoadDialogLayout(fake.handle, 10013, fake.resources), 0);
        EXPECT_EQ(Open(), 0);
    }

    // All six ids are present here, so only the kind of 10014 can make the load fail.
    fake.resources =
        LoadLayouts("as_field", std::string("dialog 10013 \"Convert\"\n") + needs +
                                    "    field 10016 \"a\"\n    field 10014 \"b\"\n"
                                    "    field 10017 \"c\"\n    button 10015 \"d\"\n    button 1 \"e\"\n"
                                    "    button 2 \"f\"\nend\n");
    EXPECT_EQ(table.LoadDialogLayout(fake.handle, 10013, fake.resources), 0) << "10014 must be a button";

    // The host knows no particular layout: any id is held to what it declares, and only to that.
    fake.layout = 500;
    // Needs button 7 and holds only button 8, so it is refused; the next layout holds the same
    // button, declares no needs and loads.
    fake.resources =
        LoadLayouts("other", "dialog 500 \"Other\"\n    needs button 7\n    button 8 \"x\"\nend\n");
    EXPECT_EQ(table.LoadDialogLayout(fake.handle, 500, fake.resources), 0);
    fake.resources = LoadLayouts("undeclared", "dialog 500 \"Other\"\n    button 8 \"x\"\nend\n");
    EXPECT_EQ(table.LoadDialogLayout(fake.handle, 500, fake.resources), 1);
    // Uses id 10013 again with a single button and no needs line. It loads, so the earlier
    // refusals came from the declared needs and not from the id.
    fake.resources = LoadLayouts("short", "dialog 10013 \"Convert\"\n    button 1 \"x\"\nend\n");
    EXPECT_EQ(table.LoadDialogLayout(fake.handle, 10013, fake.resources), 1);
}

}  // namespace
