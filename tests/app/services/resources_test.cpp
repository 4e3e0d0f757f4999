// The module's resource files: the real res/ folder, the text format's rules, and handle accounting.
#include <gtest/gtest.h>

#include "app/services/resources.h"
#include "app/services/table.h"
#include "host/path.h"
#include "host/text.h"
#include "tests/support/host_fixture.h"

namespace {

namespace resources = app::resources;
using Kind = resources::Control::Kind;

// The tests reach the resource code by two ways: through the host's function table, as a module
// would call it, and straight through the functions in app::resources. Both work on the same
// handles, so a handle got one way can be read, counted and freed the other way.
class ResourcesTest : public HostTest {
protected:
    const EptHostInterface& table = *app::HostInterface();
};

TEST_F(ResourcesTest, LoadsTheModulesResourceFolder) {
    host::Path folder = ept_test::ModulePath(EPT_SOURCE_DIR);  // the module's folder: res/ is inside
    EptResources* loaded = table.LoadResources(folder.Handle());
    ASSERT_NE(loaded, nullptr);

    // The text starts out filled so that the failed lookup of 10013 below can show its effect: it
    // returns 0 and also empties the text, rather than leaving the last string in it.
    host::Text text("old");
    EXPECT_EQ(table.GetResourceString(loaded, 10019, text.Handle()), 1);
    EXPECT_EQ(text, host::Text("Convert OBJ folder to point files"));
    EXPECT_EQ(table.GetResourceString(loaded, 10013, text.Handle()), 0) << "a dialog is no string";
    EXPECT_TRUE(text.IsEmpty());
    // EXPECT and the id in the message let one run name every missing string instead of stopping
    // at the first.
    for (int32_t id : {10005, 10006, 10008, 10009, 10010, 10012, 10014, 10015, 10019})
        EXPECT_NE(resources::FindString(loaded, id), nullptr) << id;

    const resources::DialogLayout* dialog = resources::FindDialog(loaded, 10013);
    ASSERT_NE(dialog, nullptr);
    // The size has to be asserted before the indexing below, which would read past the end of a
    // shorter list.
    ASSERT_EQ(dialog->controls.size(), 6u);
    EXPECT_EQ(dialog->controls[0].kind, Kind::Field);
    EXPECT_EQ(dialog->controls[0].id, 10016);
    EXPECT_EQ(dialog->controls[5].kind, Kind::Button);
    EXPECT_EQ(dialog->controls[5].label, "Cancel");

    for (const char* name : {"KEanimator", "SEanimator"}) {
        const resources::Description* description = resources::FindDescription(loaded, name);
        ASSERT_NE(description, nullptr) << name;
        ASSERT_EQ(description->parameters.size(), 2u);
        EXPECT_EQ(description->parameters[0].id, 1000);
        EXPECT_EQ(description->parameters[0].kind, resources::Parameter::Kind::Text);
        EXPECT_EQ(description->parameters[1].kind, resources::Parameter::Kind::Button);
    }

    // The count is exact, so it also fails when another handle is still live. Freeing the same
    // handle twice is deliberate: the second call must change nothing, and the count must end at
    // 0.
    EXPECT_EQ(resources::LiveHandles(), 1u);
    table.FreeResources(loaded);
    table.FreeResources(loaded);
    EXPECT_EQ(resources::LiveHandles(), 0u);
    EXPECT_EQ(table.GetResourceString(loaded, 10019, text.Handle()), 0) << "a freed handle holds nothing";
}

TEST_F(ResourcesTest, QuotedTextsAndComments) {
    EptResources_ parsed;
    std::string error;
    ASSERT_TRUE(
        resources::Parse("string 1 \"say \\\"hi\\\" \\\\ # not a comment\"  # a comment\r\n"
                         "  # indented comment\n"
                         "dialog 2 \"\"\nend\n"
                         "description Empty\nend",
                         "a.res", parsed, error))
        << error;
    EXPECT_EQ(parsed.strings[1], "say \"hi\" \\ # not a comment");
    EXPECT_TRUE(parsed.dialogs[2].controls.empty());
    EXPECT_TRUE(parsed.descriptions["Empty"].parameters.empty());
}

TEST_F(ResourcesTest, MalformedTextsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"strin 1 \"x\"", "x.res:1:"},
        {"string 1 x", "x.res:1:"},
        {"string one \"x\"", "x.res:1:"},
        {"string 1 \"x\" \"y\"", "x.res:1:"},
        {"\n\nstring 1 \"x", "x.res:3:"},
        {"string 1 \"\\n\"", "x.res:1:"},
        {"string 1 \"a\"\nstring 1 \"b\"", "x.res:2:"},
        {"field 10016 \"OBJ folder\"", "x.res:1:"},
        {"end", "x.res:1:"},
        {"dialog 3 \"t\"\n  field 1 \"a\"\n  field 1 \"b\"\nend", "x.res:3:"},
        {"dialog 3 \"t\"\n  parameter 1 text \"a\"\nend", "x.res:2:"},
        {"dialog 3 \"t\"\n  needs 1\nend", "x.res:2:"},
        {"dialog 3 \"t\"\n  needs field\nend", "x.res:2:"},
        {"dialog 3 \"t\"\n  needs button 1 label 2\nend", "x.res:2:"},
        {"needs field 1", "x.res:1:"},
        {"dialog 3 \"t\"\n  dialog 4 \"u\"\nend\nend", "x.res:2:"},
        {"\ndialog 3 \"t\"\n  button 1 \"ok\"\n", "x.res:2:"},
        {"description D\n  parameter 1 number \"a\"\nend", "x.res:2:"},
        {"description \"D\"\nend", "x.res:1:"},
        {"description D\n  parameter 1 text \"a\"\nend\nend", "x.res:4:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EptResources_ parsed;
        std::string error;
        EXPECT_FALSE(resources::Parse(c.text, "x.res", parsed, error));
        // A search with rfind from position 0 can only match at the very start, so the place must
        // lead the message.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
    }
}

TEST_F(ResourcesTest, AFolderLoadsOnlyWhenEveryResFileIsSound) {
    // Each folder shows one rule: good has two sound files and one that must be ignored for its
    // extension, bad has a quote left open in its second file, twice gives id 1 in two files, and
    // none has no .res file at all.
    temp.WriteBytes("good/a.res", "string 1 \"one\"\n");
    temp.WriteBytes("good/b.res", "string 2 \"two\"\n");
    temp.WriteBytes("good/notes.txt", "not a resource file");
    temp.WriteBytes("bad/a.res", "string 1 \"one\"\n");
    temp.WriteBytes("bad/b.res", "string 2 \"two\n");
    temp.WriteBytes("twice/a.res", "string 1 \"one\"\n");
    temp.WriteBytes("twice/b.res", "string 1 \"again\"\n");
    temp.WriteBytes("none/strings.txt", "string 1 \"one\"\n");

    EptResources* good = resources::Load(temp.File("good").string());
    ASSERT_NE(good, nullptr);
    // Id 2 stands in b.res, so finding it shows that one handle gathers the strings of several
    // files.
    EXPECT_EQ(*resources::FindString(good, 2), "two");

    std::string error;
    EXPECT_EQ(resources::Load(temp.File("bad").string(), &error), nullptr);
    EXPECT_NE(error.find("b.res:1:"), std::string::npos) << error;
    EXPECT_EQ(resources::Load(temp.File("twice").string()), nullptr);
    EXPECT_EQ(resources::Load(temp.File("none").string()), nullptr);
    EXPECT_EQ(resources::Load(temp.File("missing").string()), nullptr);
    EXPECT_EQ(table.LoadResources(nullptr), nullptr);
    EXPECT_EQ(resources::LiveHandles(), 1u) << "failed loads hold no handle";
    resources::Free(good);
}

TEST_F(ResourcesTest, HandlesStillLoadedAreReported) {
    EXPECT_EQ(resources::LeakReport(), "");
    // The returned handle is dropped on purpose, to leave something for the report to name and for
    // ResetResources to release.
    resources::Load(EPT_SOURCE_DIR "/res");
    EXPECT_NE(resources::LeakReport().find(EPT_SOURCE_DIR "/res"), std::string::npos);
    app::ResetResources();
    EXPECT_EQ(resources::LiveHandles(), 0u);
}

}  // namespace
