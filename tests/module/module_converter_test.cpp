// The folder converter through the built module: its command opens the dialog, and the dialog,
// driven as a person drives it, turns the "obj" files of one folder into point files in another.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/choosers.h"
#include "app/services/dialogs.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "tests/support/module_fixture.h"

namespace {

namespace choosers = app::choosers;
namespace dialogs = app::dialogs;
using ept_test::ConverterCommandId;
using ept_test::Entries;
using ept_test::ObjText;
using ept_test::PointFileBytes;

// Control ids handed to dialogs::Press as bare numbers. The run button and the two text fields
// have named constants in the app namespace instead.
constexpr int32_t CloseButton = 2, SourceBrowse = 10014, TargetBrowse = 10015;

// The two sets differ in length and in values, so a file holding the wrong object's points cannot
// match. Fractions such as -0.5 and 0.25 are exact in binary, so going through OBJ text costs them
// no precision.
const std::vector<EptPoint> WalkPoints = {{1, 2, 3}, {-0.5f, 0.25f, 8}};
const std::vector<EptPoint> RunPoints = {{4, 5, 6}};

// Gives each test an existing source and target folder and the steps a person takes: open the
// dialog through its command, fill both fields, run. Tests then judge a run from outside, by the
// target folder's listing, the message log and the host's write journal.
class ConverterTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        source = temp.MakeFolder("source");
        target = temp.MakeFolder("target");
    }

    // Invokes the command; the dialog it opens, or null.
    EptDialog* Open() {
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one. A null dialog is therefore handed on to the
        // caller.
        EXPECT_EQ(app::registry::RunCommand(ConverterCommandId, nullptr), 1);
        return dialogs::OpenDialogOf(ConverterCommandId);
    }

    // Types both folders and presses the run button, as a person at the dialog would.
    void Convert(const std::string& from, const std::string& to) {
        // An ASSERT that fails here leaves only this helper; the calling test carries on with its
        // own checks.
        EptDialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialogs::Type(dialog, app::ConverterSourceField, from));
        ASSERT_TRUE(dialogs::Type(dialog, app::ConverterTargetField, to));
        // Press gives an optional that is empty when the dialog has no such control, so comparing
        // with 1 also proves that the button exists.
        EXPECT_EQ(dialogs::Press(dialog, app::ConverterRunButton), 1);
        EXPECT_FALSE(dialogs::IsOpen(dialog));  // a run closes the dialog, whatever it did
    }

    void Source(const std::string& name, const std::string& bytes) {
        ept_test::WriteFileBytes(source / name, bytes);
    }

    std::filesystem::path source, target;
};

TEST_F(ConverterTest, EveryObjFileOfTheFolderGivesOnePointFile) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // in the source folder
        // Each of these folders gets an inner.obj. "deep.obj" is itself a folder, so a match on
        // the suffix alone would take it for a file.
        std::vector<std::string> folders;          // in the source folder
        // A map, so that walking it gives the names in ascending order; the comparison with the
        // target's listing depends on order.
        std::map<std::string, std::vector<EptPoint>> written;
        std::vector<std::string> messages;
    };
    const std::string walk = ObjText({{"Walk", WalkPoints}});
    // In the case that is no OBJ, the literal is split after \x7f because the E that follows is a
    // hex digit and would join the escape. The length is passed because the text holds zero bytes,
    // where a plain C string would end. In "empty.obj" the second object does have a point, yet no
    // file is expected: the first object alone decides, and it has none.
    const Case cases[] = {
        {"other suffixes are ignored", {{"a.obj", walk}, {"a.txt", walk}}, {}, {{"a.ept", WalkPoints}}, {}},
        {"the file's name, not the object's",
         {{"walk_0012.obj", walk}, {"walk_0013.obj", ObjText({{"Run", RunPoints}})}},
         {},
         {{"walk_0012.ept", WalkPoints}, {"walk_0013.ept", RunPoints}},
         {}},
        {"the suffix test is exact",
         {{"A.OBJ", walk}, {"b.Obj", walk}, {"c.obj", walk}},
         {},
         {{"c.ept", WalkPoints}},
         {}},
        {"sub-folders are not entered", {{"a.obj", walk}}, {"sub", "deep.obj"}, {{"a.ept", WalkPoints}}, {}},
        {"only the first object",
         {{"two.obj", ObjText({{"Walk", WalkPoints}, {"Run", RunPoints}})}},
         {},
         {{"two.ept", WalkPoints}},
         {}},
        {"a file that is no OBJ: one message, the run goes on",
         {{"bad.obj", std::string("\x7f"
                                  "ELF\0\0binary",
                                  11)},
          {"c.obj", walk}},
         {},
         {{"c.ept", WalkPoints}},
         {"Achtung kein Dokument"}},
        {"a first object without points: no file, no message",
         {{"empty.obj", "o Empty\no Walk\nv 1 2 3\n"}, {"c.obj", walk}},
         {},
         {{"c.ept", WalkPoints}},
         {}},
        {"a document without objects: no file, no message", {{"none.obj", "# nothing here\n"}}, {}, {}, {}},
        {"a file named just .obj lands inside the folder as .ept",
         {{".obj", walk}},
         {},
         {{".ept", WalkPoints}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are rebuilt for each case, so files left by the case before can be neither
        // converted again nor counted as output.
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(target);
        std::filesystem::create_directories(source);
        std::filesystem::create_directories(target);
        for (const auto& [name, bytes] : c.files) ept_test::WriteFileBytes(source / name, bytes);
        for (const std::string& folder : c.folders) {
            std::filesystem::create_directories(source / folder);
            ept_test::WriteFileBytes(source / folder / "inner.obj", walk);
        }
        // The log grows over the whole table, so this marks where the case's own messages begin.
        // After the bad.obj case it holds one entry, and the next case compares only what comes
        // after index 1. An index stays good when the log grows, while an iterator might not.
        const std::size_t messagesBefore = app::messages::Log().size();

        Convert(source.string(), target.string());

        std::vector<std::string> names;
        for (const auto& [name, points] : c.written) {
            names.push_back(name);
            EXPECT_EQ(ept_test::ReadFileBytes(target / name), PointFileBytes(points)) << name;
        }
        // Comparing the whole listing catches surplus files as well as missing ones: with a.obj
        // and a.txt in the source, only a.ept may be there.
        EXPECT_EQ(Entries(target), names);
        const auto& log = app::messages::Log();
        EXPECT_EQ(std::vector<std::string>(log.begin() + messagesBefore, log.end()), c.messages);
        EXPECT_TRUE(app::scene::Documents().empty());  // every document loaded is freed again
    }
    EXPECT_TRUE(app::messages::ProgressLog().empty());  // the run reports nothing else
}

// Nothing converted, no message, and the dialog closes as after a run.
TEST_F(ConverterTest, RunsThatFindNothingToDoEndQuietly) {
    // A file that could be converted waits in the source, so an empty target shows that the run
    // was stopped by its fields and not by a lack of input.
    Source("a.obj", ObjText({{"Walk", WalkPoints}}));
    const auto missing = temp.File("missing");
    app::faults::MakeUnreadable(temp.MakeFolder("locked").string());
    // The locked folder holds a good file too; otherwise an unreadable folder could not be told
    // from an empty one.
    ept_test::WriteFileBytes(temp.File("locked") / "a.obj", ObjText({{"Walk", WalkPoints}}));
    struct Case {
        const char* what;
        std::string from, to;
    };
    const Case cases[] = {
        {"empty source field", "", target.string()},
        {"empty target field", source.string(), ""},
        {"missing source folder", missing.string(), target.string()},
        {"unreadable source folder", temp.File("locked").string(), target.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Convert(c.from, c.to);
        EXPECT_TRUE(Entries(target).empty());
        // Stronger than the empty target: no file was even opened for writing. The journal is not
        // cleared between the cases, so one stray write would also fail the cases after it.
        EXPECT_TRUE(app::WriteJournal().empty());
    }
    EXPECT_TRUE(app::messages::Log().empty());
}

// A target that does not exist or cannot be written: every file is tried, none is written, and the
// module says nothing; the host's journal holds each failed open.
TEST_F(ConverterTest, UnwritableOrMissingTargetsFailEveryFileQuietly) {
    Source("a.obj", ObjText({{"Walk", WalkPoints}}));
    Source("b.obj", ObjText({{"Run", RunPoints}}));
    app::faults::MakeUnwritable(target.string());
    for (const auto& to : {target, temp.File("missing")}) {
        SCOPED_TRACE(to.string());
        // Without this the second round would find four entries, two of them from the first
        // target.
        app::ClearWriteJournal();
        Convert(source.string(), to.string());
        // ASSERT, since the next lines index the journal. They also expect a.obj to be tried
        // before b.obj, and b.obj to be tried although a.obj failed.
        ASSERT_EQ(app::WriteJournal().size(), 2u);
        EXPECT_EQ(app::WriteJournal()[0].path, (to / "a.ept").string());
        EXPECT_EQ(app::WriteJournal()[1].path, (to / "b.ept").string());
        for (const app::WrittenFile& file : app::WriteJournal()) EXPECT_FALSE(file.opened);
    }
    EXPECT_TRUE(Entries(target).empty());
    EXPECT_TRUE(app::messages::Log().empty());
}

// Follows one rule through three openings of the dialog: a folder picked in a chooser is
// remembered after the dialog closes, while typed text counts only for the dialog it was typed
// into.
TEST_F(ConverterTest, PickedFoldersComeBackTypedOnesDoNot) {
    const auto picked = temp.MakeFolder("picked");
    EptDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterSourceField), "");
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterTargetField), "");

    // Picking the source shows it at once; a cancelled chooser changes nothing.
    choosers::QueueAnswer(source.string());
    // The answer must be queued before the press, because the chooser is asked and answered while
    // Press runs.
    EXPECT_EQ(dialogs::Press(dialog, SourceBrowse), 1);
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterSourceField), source.string());
    // Typing makes the field differ from the picked folder, so a cancel that emptied the field or
    // put the picked folder back would show.
    ASSERT_TRUE(dialogs::Type(dialog, app::ConverterSourceField, "typed/by/hand"));
    choosers::QueueCancel();
    EXPECT_EQ(dialogs::Press(dialog, SourceBrowse), 1);
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterSourceField), "typed/by/hand");
    choosers::QueueAnswer(picked.string());
    EXPECT_EQ(dialogs::Press(dialog, TargetBrowse), 1);

    // Each chooser starts from the folder picked before, under its own title.
    const auto& requests = choosers::Requests();
    // Two presses for the source and one for the target; the cancelled chooser counts as a request
    // as well.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mode, EPT_SELECT_FOLDER);
    EXPECT_EQ(requests[0].proposed, "");
    EXPECT_EQ(requests[0].title, "Folder of OBJ files to convert");
    // The field read "typed/by/hand" at that moment, so the proposal comes from the last pick and
    // not from the field's text.
    EXPECT_EQ(requests[1].proposed, source.string());
    EXPECT_EQ(requests[2].title, "Folder to write the point files into");

    // Closed and opened again: the picked folders, not the typed one.
    EXPECT_EQ(dialogs::Press(dialog, CloseButton), 1);
    EXPECT_FALSE(dialogs::IsOpen(dialog));
    dialog = Open();
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterSourceField), source.string());
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterTargetField), picked.string());

    // A run from typed paths uses them and still shows the picked ones next time.
    Source("a.obj", ObjText({{"Walk", WalkPoints}}));
    // Only the target is typed over. The source field keeps the picked folder it opened with, so
    // this run mixes a remembered path with a typed one.
    ASSERT_TRUE(dialogs::Type(dialog, app::ConverterTargetField, target.string()));
    EXPECT_EQ(dialogs::Press(dialog, app::ConverterRunButton), 1);
    EXPECT_EQ(Entries(target), std::vector<std::string>{"a.ept"});
    // Looking into the remembered folder as well shows that the typed path replaced it for this
    // run and was not used in addition.
    EXPECT_TRUE(Entries(picked).empty());
    dialog = Open();
    EXPECT_EQ(dialogs::FieldText(dialog, app::ConverterTargetField), picked.string());
    EXPECT_EQ(dialogs::Press(dialog, 12345), std::nullopt);  // no such control
}

TEST_F(ConverterTest, AlwaysEnabledAndRestoredThroughTheHost) {
    // Enabled even with a null document: the command works on folders and needs no scene.
    EXPECT_EQ(app::registry::QueryCommandState(ConverterCommandId, nullptr), EPT_COMMAND_ENABLED);
    int hostData = 0;
    EXPECT_NE(app::registry::RestoreCommand(ConverterCommandId, &hostData), 0);
    // Looked up directly and not through Open(), which would run the command; here the restore
    // itself has to have opened the dialog.
    EptDialog* dialog = dialogs::OpenDialogOf(ConverterCommandId);
    ASSERT_NE(dialog, nullptr);
    // Only the address is compared: the host's pointer must reach the dialog unchanged, whatever
    // it points to.
    EXPECT_EQ(dialog->hostData, &hostData);
    EXPECT_EQ(dialog->layoutId, 10013);
    // Six matches the ids used in these tests: two text fields, two browse buttons, run and close.
    EXPECT_EQ(dialog->controls.size(), 6u);
}

}  // namespace
