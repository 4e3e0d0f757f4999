// Folder listings and file search, through the table as the track filler and LoadKey use them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/services/table.h"
#include "app/services/values.h"
#include "host/path.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ModulePath;
using Entries = std::vector<std::pair<std::string, bool>>;  // name, is a folder

// Exercises two groups of table entries against real files in a temporary folder. A listing is
// opened once per test, started on a folder, stepped with NextFolderEntry and read through
// GetEntryName and EntryIsFolder; the same list can be started again. The search tests ask
// FileExists, GetFileStamp and LocateFile about paths below that folder. Many checks preset an
// output and expect it unchanged after a failure, since callers may rely on the old value.
const EptHostInterface& Table() { return *app::HostInterface(); }

// Walks a started listing the way the module does: NextFolderEntry before each entry.
Entries Walk(EptFolderList* list) {
    // Collection begins wherever the list stands, so a list that has already been advanced gives
    // just its remaining entries.
    Entries entries;
    host::Path name;
    while (Table().NextFolderEntry(list)) {
        EXPECT_NE(Table().GetEntryName(list, name.Handle()), 0);
        entries.emplace_back(app::PathString(name.Handle()), Table().EntryIsFolder(list) != 0);
    }
    return entries;
}

class FolderListTest : public HostTest {
protected:
    // The base set-up runs first, and a failed assertion here keeps the test body from running.
    void SetUp() override {
        HostTest::SetUp();
        list = Table().OpenFolderList();
        ASSERT_NE(list, nullptr);
    }
    // This runs even when SetUp failed, so the list may be null here, which CloseFolderList
    // accepts. The list is closed before the base class tears down.
    void TearDown() override {
        Table().CloseFolderList(list);
        HostTest::TearDown();
    }
    // The temporary path lives until the end of the full expression, so its handle is valid for
    // the whole call.
    bool Start(const std::filesystem::path& folder) {
        return Table().StartFolderList(list, ModulePath(folder).Handle()) != 0;
    }

    EptFolderList* list = nullptr;
};

TEST_F(FolderListTest, EntriesComeSortedByNameWithoutDotEntries) {
    // Names that differ only in case or share a prefix pin down the order. It goes by character
    // code: "B" and "Z" come before "_1", which comes before "a". Digits are not read as numbers,
    // so "walk_10.ept" precedes "walk_9.ept". Folders are mixed in with files.
    for (const char* name : {"b", "a.ept", "B", "_1", "a", "walk_10.ept", "walk_9.ept"})
        temp.WriteBytes(name, "");
    temp.MakeFolder("sub");
    temp.MakeFolder("Z");
    ASSERT_TRUE(Start(temp.Path()));
    EXPECT_EQ(Walk(list), (Entries{{"B", false},
                                   {"Z", true},
                                   {"_1", false},
                                   {"a", false},
                                   {"a.ept", false},
                                   {"b", false},
                                   {"sub", true},
                                   {"walk_10.ept", false},
                                   {"walk_9.ept", false}}));
    // Past the end it stays at the end.
    EXPECT_EQ(Table().NextFolderEntry(list), 0);
    host::Path name = ModulePath("kept");
    EXPECT_EQ(Table().GetEntryName(list, name.Handle()), 0);
    EXPECT_EQ(Table().EntryIsFolder(list), 0);
    EXPECT_EQ(app::PathString(name.Handle()), "kept");
}

TEST_F(FolderListTest, NoCurrentEntryBeforeTheFirstNext) {
    temp.WriteBytes("a", "");
    ASSERT_TRUE(Start(temp.Path()));
    // A started list stands before its first entry, so reading a name now fails and leaves the
    // path alone. The failed read does not advance the list, as the walk below still finds "a".
    host::Path name = ModulePath("kept");
    EXPECT_EQ(Table().GetEntryName(list, name.Handle()), 0);
    EXPECT_EQ(app::PathString(name.Handle()), "kept");
    EXPECT_EQ(Walk(list), (Entries{{"a", false}}));
}

TEST_F(FolderListTest, AStartSnapshotsTheFolderAndStartingAgainRereadsIt) {
    temp.WriteBytes("a", "");
    temp.WriteBytes("c", "");
    ASSERT_TRUE(Start(temp.Path()));
    // This steps onto "a". The folder then gains "b" and loses "c", yet the rest of the walk gives
    // "c" alone, because the entries were fixed at the start.
    ASSERT_EQ(Table().NextFolderEntry(list), 1);
    temp.WriteBytes("b", "");
    std::filesystem::remove(temp.File("c"));
    Entries rest = Walk(list);
    EXPECT_EQ(rest, (Entries{{"c", false}}));

    ASSERT_TRUE(Start(temp.Path()));
    EXPECT_EQ(Walk(list), (Entries{{"a", false}, {"b", false}}));
}

TEST_F(FolderListTest, UnreadableFoldersGiveNoEntries) {
    temp.WriteBytes("file", "");
    temp.WriteBytes("d/a", "");
    // A good listing is started first, so that the failed starts below have something to discard.
    ASSERT_TRUE(Start(temp.File("d")));
    for (const std::filesystem::path& folder :
         {temp.File("missing"), temp.File("file"), std::filesystem::path()}) {
        SCOPED_TRACE(folder.string());
        EXPECT_FALSE(Start(folder));
        EXPECT_EQ(Table().NextFolderEntry(list), 0);  // the earlier listing is gone too
    }
    EXPECT_FALSE(Table().StartFolderList(nullptr, ModulePath(temp.Path()).Handle()));
    EXPECT_EQ(Table().NextFolderEntry(nullptr), 0);
    Table().CloseFolderList(nullptr);
}

TEST_F(FolderListTest, ALinkToAFolderListsAsAFolder) {
    temp.MakeFolder("real");
    temp.WriteBytes("file", "");
    // The folder flag follows the link to its target. A link whose target doesn't exist is still
    // listed, as a non-folder.
    std::filesystem::create_directory_symlink(temp.File("real"), temp.File("to_real"));
    std::filesystem::create_symlink(temp.File("file"), temp.File("to_file"));
    std::filesystem::create_symlink(temp.File("nowhere"), temp.File("to_nowhere"));
    ASSERT_TRUE(Start(temp.Path()));
    EXPECT_EQ(
        Walk(list),
        (Entries{
            {"file", false}, {"real", true}, {"to_file", false}, {"to_nowhere", false}, {"to_real", true}}));
}

class FileSearchTest : public HostTest {
protected:
    // The found path, or "-" when LocateFile answers 0 (and then result must be untouched).
    std::string Locate(const std::filesystem::path& document, const std::string& fileName) {
        // The preset value makes any write on a failed search visible.
        host::Path result = ModulePath("untouched");
        if (!Table().LocateFile(ModulePath(document).Handle(), ModulePath(fileName).Handle(),
                                result.Handle())) {
            EXPECT_EQ(app::PathString(result.Handle()), "untouched");
            return "-";
        }
        // The result is made relative to the temporary folder, so expected values don't depend on
        // where that folder lies.
        return std::filesystem::path(app::PathString(result.Handle()))
            .lexically_relative(temp.Path())
            .string();
    }
};

// GetFileStamp answers as FileExists does, and a link's stamp is its file's.
TEST_F(FileSearchTest, FileExistsForRegularFilesOnly) {
    temp.WriteBytes("a.ept", "x");
    temp.MakeFolder("folder");
    std::filesystem::create_symlink(temp.File("a.ept"), temp.File("link.ept"));
    struct Case {
        std::string name;
        bool exists;
    };
    // The explicit length of 5 keeps the zero byte in the name. Cut at that byte, the name would
    // match the existing "a.ept", so the expected miss shows that the whole name counts.
    const Case cases[] = {
        {temp.File("a.ept").string(), true},
        {temp.File("link.ept").string(), true},
        {temp.File("folder").string(), false},
        {temp.File("none").string(), false},
        {temp.File("a.ept").string() + std::string("\0junk", 5), false},
        {"", false},
    };
    // This reference stamp is compared with the direct path and the link alike; its size is 1
    // because the file holds the single byte "x".
    EptFileStamp stampOfA{};
    ASSERT_NE(Table().GetFileStamp(ModulePath(temp.File("a.ept")).Handle(), &stampOfA), 0);
    EXPECT_EQ(stampOfA.size, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is built from the whole string, embedded zero included, and must be released by
        // DestroyPath. The checks in this loop are EXPECTs, which don't leave the function, so the
        // release is reached.
        EptPath* const path = app::NewPath(c.name);
        EXPECT_EQ(Table().FileExists(path) != 0, c.exists);
        EptFileStamp stamp{};
        // No real file has a negative size, so finding -5 afterwards proves nothing was written.
        stamp.size = -5;
        EXPECT_EQ(Table().GetFileStamp(path, &stamp) != 0, c.exists);
        if (c.exists) {
            EXPECT_TRUE(stamp.inode == stampOfA.inode && stamp.device == stampOfA.device &&
                        stamp.modifiedNanoseconds == stampOfA.modifiedNanoseconds);
        } else {
            EXPECT_EQ(stamp.size, -5) << "a miss leaves out as it was";
        }
        app::DestroyPath(path);
    }
    EXPECT_EQ(Table().FileExists(nullptr), 0);
    EXPECT_EQ(Table().GetFileStamp(nullptr, &stampOfA), 0);
}

TEST_F(FileSearchTest, SearchesTheDocumentFolderThenSubFoldersBreadthFirst) {
    temp.WriteBytes("scene/scene.obj", "");
    temp.WriteBytes("scene/a/deep/x.ept", "");  // level 2, under the first folder by name
    temp.WriteBytes("scene/b/x.ept", "");       // level 1, under the second
    temp.WriteBytes("scene/c/y.ept", "");
    temp.WriteBytes("scene/d/y.ept", "");
    temp.WriteBytes("scene/z.ept", "");
    temp.WriteBytes("scene/e/z.ept", "");
    temp.WriteBytes("scene/a/deep/only.ept", "");
    temp.WriteBytes("elsewhere/w.ept", "");
    const auto document = temp.File("scene/scene.obj");
    struct Case {
        const char* fileName;
        const char* found;
    };
    // Depth decides before name: "x.ept" is found in "b" at level 1 although "a/deep" sorts
    // earlier. At equal depth the folder name decides, so "c" beats "d" for "y.ept". The
    // document's own folder comes before both, as "z.ept" shows.
    const Case cases[] = {
        {"x.ept", "scene/b/x.ept"},
        {"y.ept", "scene/c/y.ept"},
        {"z.ept", "scene/z.ept"},
        {"only.ept", "scene/a/deep/only.ept"},
        {"/some/other/folder/z.ept", "scene/z.ept"},  // matched by its last component
        {"w.ept", "-"},
        {"missing.ept", "-"},
        {"", "-"},
        {"a", "-"},  // a folder is not a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(Locate(document, c.fileName), c.found);
    }
}

TEST_F(FileSearchTest, GoesFourLevelsDownAndNeverThroughLinks) {
    temp.WriteBytes("doc/doc.obj", "");
    temp.WriteBytes("doc/1/2/3/4/four.ept", "");
    temp.WriteBytes("doc/1/2/3/4/5/five.ept", "");
    temp.WriteBytes("outside/linked.ept", "");
    // "linked.ept" would be just one level down through this link, so the depth limit can't
    // explain its miss. The second link points back to an ancestor, and following it would search
    // the same folders again.
    std::filesystem::create_directory_symlink(temp.File("outside"), temp.File("doc/link"));
    std::filesystem::create_directory_symlink(temp.File("doc"), temp.File("doc/1/loop"));
    const auto document = temp.File("doc/doc.obj");
    // Folder "4" is the fourth level below the document's folder and is still searched; folder "5"
    // is one too deep.
    EXPECT_EQ(Locate(document, "four.ept"), "doc/1/2/3/4/four.ept");
    EXPECT_EQ(Locate(document, "five.ept"), "-");
    EXPECT_EQ(Locate(document, "linked.ept"), "-");
}

TEST_F(FileSearchTest, AnUnsavedDocumentFindsNothing) {
    temp.WriteBytes("x.ept", "");
    // "x.ept" does exist in the temporary folder, but an empty document path gives the search no
    // folder to begin in. A null document is answered the same way.
    EXPECT_EQ(Locate("", "x.ept"), "-");
    host::Path result = ModulePath("untouched");
    EXPECT_EQ(Table().LocateFile(nullptr, ModulePath("x.ept").Handle(), result.Handle()), 0);
}

}  // namespace
