// Renames of a folder all or not at all: a failed one takes back those before it, and a journal
// left by a process that was killed outright is taken back by the next look at the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/files/folder_renames.h"
#include "app/services/folders.h"
#include "tests/support/host_fixture.h"

namespace {

using Names = std::vector<std::string>;

class FolderRenamesTest : public HostTest {};

TEST_F(FolderRenamesTest, AllAreDoneOrNone) {
    const struct {
        const char* what;
        Names files;
        std::vector<app::FolderRename> renames;
        bool done;
        Names after;
    } cases[] = {
        {"all done",
         {"w1.ept", "w2.ept"},
         {{"w1.ept", "w_1.ept"}, {"w2.ept", "w_2.ept"}},
         true,
         {"w_1.ept", "w_2.ept"}},
        {"the last one's name is taken",
         {"w1.ept", "w2.ept", "w_2.ept"},
         {{"w1.ept", "w_1.ept"}, {"w2.ept", "w_2.ept"}},
         false,
         {"w1.ept", "w2.ept", "w_2.ept"}},
        {"a file gone meanwhile",
         {"w1.ept"},
         {{"w1.ept", "w_1.ept"}, {"w2.ept", "w_2.ept"}},
         false,
         {"w1.ept"}},
        {"nothing to do", {"w_1.ept"}, {}, true, {"w_1.ept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = temp.MakeFolder(c.what);
        for (const std::string& file : c.files) temp.WriteBytes(std::string(c.what) + "/" + file, file);
        std::string error;
        EXPECT_EQ(app::RenameAllOrNothing(folder.string(), c.renames, error), c.done);
        EXPECT_EQ(error.empty(), c.done) << error;
        EXPECT_EQ(ept_test::Entries(folder), c.after) << "no journal left either";
    }
    // A folder that takes no new entry renames nothing and says so.
    const auto locked = temp.MakeFolder("locked");
    temp.WriteBytes("locked/w1.ept", "x");
    app::faults::MakeFolderUnwritable(locked.string());
    std::string error;
    EXPECT_FALSE(app::RenameAllOrNothing(locked.string(), {{"w1.ept", "w_1.ept"}}, error));
    EXPECT_NE(error.find("cannot rename files in it"), std::string::npos) << error;
    EXPECT_EQ(ept_test::Entries(locked), Names{"w1.ept"});
}

// A process killed between two renames leaves its journal: the next listing of the folder, by any
// command, gives the files their names back first, and never shows the journal.
TEST_F(FolderRenamesTest, AKilledRenamingIsTakenBackByTheNextListing) {
    const auto folder = temp.MakeFolder("cache");
    temp.WriteBytes("cache/w_1.ept", "one");    // renamed before the kill
    temp.WriteBytes("cache/w2.ept", "two");     // not yet
    temp.WriteBytes("cache/w_3.ept", "three");  // its old name taken since: stays
    temp.WriteBytes("cache/w3.ept", "new three");
    temp.WriteBytes("cache/.ept-renames",
                    std::string("ept renames 1\n") + std::string("w1.ept\0w_1.ept\0", 15) +
                        std::string("w2.ept\0w_2.ept\0", 15) + std::string("w3.ept\0w_3.ept\0", 15));
    std::vector<app::FolderEntry> entries;
    ASSERT_TRUE(app::ListFolder(folder.string(), entries));
    Names listed;
    for (const app::FolderEntry& entry : entries) listed.push_back(entry.name);
    EXPECT_EQ(listed, (Names{"w1.ept", "w2.ept", "w3.ept", "w_3.ept"}));
    EXPECT_EQ(ept_test::Entries(folder), listed);
    EXPECT_EQ(temp.ReadBytes("cache/w1.ept"), "one");
    EXPECT_EQ(app::TakeBackUnfinishedRenames(folder.string()), 0u);
}

}  // namespace
