// The host's fault injection and write journal: what root's tests use in place of file permissions,
// and what the command line reads to name files that were not written whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "app/files/faults.h"
#include "app/services/binary_files.h"
#include "app/services/table.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ModulePath;

const EptHostInterface& Table() { return *app::HostInterface(); }

// Writes `values` int32s to name; answers what the close said, 0 when the open failed.
int32_t WriteValues(const std::filesystem::path& name, int values) {
    EptBinaryFile* file = Table().CreateBinaryFile();
    int32_t closed = 0;
    if (Table().OpenBinaryFile(file, ModulePath(name).Handle(), EPT_FILE_WRITE, 0, EPT_BYTE_ORDER_LITTLE,
                               EPT_POINT_FILE_TYPE, EPT_POINT_FILE_CREATOR)) {
        for (int i = 0; i < values; ++i) Table().WriteInt32(file, i);
        closed = Table().CloseBinaryFile(file);
    }
    Table().FreeBinaryFile(file);
    return closed;
}

class FaultsTest : public HostTest {};

TEST_F(FaultsTest, UnwritableFolderRefusesOpensBelowItOnly) {
    const auto blocked = temp.MakeFolder("blocked");
    temp.MakeFolder("blockedness");
    app::faults::MakeUnwritable(blocked.string());

    EXPECT_EQ(WriteValues(blocked / "a.ept", 1), 0);
    EXPECT_EQ(WriteValues(blocked / "deeper" / ".." / "b.ept", 1), 0);
    EXPECT_EQ(WriteValues(temp.File("blockedness/c.ept"), 1), 1);  // a sibling that shares the prefix
    EXPECT_FALSE(temp.Exists("blocked/a.ept"));

    const auto& journal = app::WriteJournal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_FALSE(journal[0].opened);
    EXPECT_FALSE(journal[0].complete);
    EXPECT_TRUE(journal[2].opened);
    EXPECT_TRUE(journal[2].complete);
}

TEST_F(FaultsTest, UnreadableFolderRefusesReadsAndListings) {
    const auto folder = temp.MakeFolder("hidden");
    temp.WriteBytes("hidden/a.ept", std::string(4, '\0'));
    app::faults::MakeUnreadable(folder.string());

    EptBinaryFile* file = Table().CreateBinaryFile();
    EXPECT_EQ(Table().OpenBinaryFile(file, ModulePath(folder / "a.ept").Handle(), EPT_FILE_READ, 0,
                                     EPT_BYTE_ORDER_LITTLE, EPT_POINT_FILE_TYPE, EPT_POINT_FILE_CREATOR),
              0);
    Table().FreeBinaryFile(file);

    EptFolderList* list = Table().OpenFolderList();
    EXPECT_EQ(Table().StartFolderList(list, ModulePath(folder).Handle()), 0);
    EXPECT_EQ(Table().NextFolderEntry(list), 0);
    Table().CloseFolderList(list);
}

TEST_F(FaultsTest, FullDiskFailsTheCloseAndTheJournalSaysSo) {
    app::faults::FillDiskAfter(10);  // room for two and a half values
    EXPECT_EQ(WriteValues(temp.File("full.ept"), 3), 0);
    EXPECT_FALSE(temp.Exists("full.ept")) << "a write that failed leaves no file where there was none";
    ASSERT_EQ(app::WriteJournal().size(), 1u);
    EXPECT_TRUE(app::WriteJournal()[0].opened);
    EXPECT_FALSE(app::WriteJournal()[0].complete);

    app::faults::Clear();
    EXPECT_EQ(WriteValues(temp.File("full.ept"), 3), 1);
    EXPECT_TRUE(app::WriteJournal()[1].complete);
}

// The disk fills up while a file is written over a good one, at the first buffer or far into it:
// the good file keeps its bytes and nothing else is left in the folder.
TEST_F(FaultsTest, AFailedWriteKeepsTheOldFile) {
    const std::string old(40, 'g');
    for (std::uint64_t room : {0u, 10u, 100000u}) {
        SCOPED_TRACE(room);
        const auto name = temp.WriteBytes("keep/good.ept", old);
        app::faults::FillDiskAfter(room);
        EXPECT_EQ(WriteValues(name, 50000), 0);
        app::faults::Clear();
        EXPECT_EQ(temp.ReadBytes("keep/good.ept"), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.File("keep")), {}), 1);
        EXPECT_FALSE(app::WriteJournal().back().complete);
    }
}

// A folder that takes no new entry: its writable files are rewritten where they stand, as a folder
// without write permission lets them be; a new file there is refused.
TEST_F(FaultsTest, FolderWithoutNewEntriesHasItsFilesWrittenInPlace) {
    const auto kept = temp.WriteBytes("closed/kept.ept", std::string(40, 'g'));
    const auto inode = [](const std::filesystem::path& file) {
        struct stat status {};
        ::stat(file.c_str(), &status);
        return status.st_ino;
    };
    const ino_t before = inode(kept);
    app::faults::MakeFolderUnwritable(temp.File("closed").string());
    EXPECT_EQ(WriteValues(kept, 3), 1);
    EXPECT_EQ(temp.ReadBytes("closed/kept.ept").size(), 12u);
    EXPECT_EQ(inode(kept), before);
    EXPECT_EQ(WriteValues(temp.File("closed/new.ept"), 3), 0);
    EXPECT_FALSE(temp.Exists("closed/new.ept"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.File("closed")), {}), 1);
}

}  // namespace
