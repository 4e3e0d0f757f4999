// Files replaced as one set: every target and every dropped file as it was unless all of the set
// went in, and no temporary or kept copy left behind either way.
#include "app/files/replacing_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/files/faults.h"
#include "tests/support/host_fixture.h"

namespace {

namespace faults = app::faults;
namespace fs = std::filesystem;
using ept_test::TempDir;

// Every entry of the folder, hidden ones included, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    // The map sorts by name, so two snapshots compare equal whatever order the directory lists its
    // entries in, and a leftover temporary shows up as an extra key.
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename()] = ept_test::ReadFileBytes(entry.path());
    return contents;
}

// The folder starts with a, b and stale but no c, so one set covers a file replaced, a file
// created and a file dropped. Faults outlast a set, so TearDown clears them for the tests that
// follow.
class ReplacingSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.WriteBytes("a", "old a");
        temp.WriteBytes("b", "old b");
        temp.WriteBytes("stale", "old stale");
    }
    void TearDown() override { faults::Clear(); }

    // Writes a (over the old one), b (over the old one) and c (new), dropping stale.
    bool WriteSet(const std::function<void(const std::string&, app::ReplacingWriter&)>& between = {}) {
        // The set is local, so its destructor has run by the time a caller looks at the folder,
        // and whatever that cleans up counts as part of the outcome.
        app::ReplacingSet set;
        for (const char* name : {"a", "b", "c"}) {
            const std::string target = temp.File(name).string();
            app::ReplacingWriter& writer = set.Add(target);
            const std::string bytes = std::string("new ") + name;
            writer.Write(bytes.data(), bytes.size());
            if (between) between(name, writer);
            // Seal's own answer is dropped: it is Commit that has to refuse the whole set and name
            // the file.
            if (!writer.Failed() && !writer.Sealed()) writer.Seal();
        }
        set.Drop(temp.File("stale").string());
        const bool committed = set.Commit();
        error = set.Error();
        return committed;
    }

    TempDir temp;
    std::string error;
};

TEST_F(ReplacingSetTest, ACommittedSetIsInPlaceWithTheDroppedFileGone) {
    ASSERT_TRUE(WriteSet()) << error;
    EXPECT_EQ(Contents(temp.Path()),
              (std::map<std::string, std::string>{{"a", "new a"}, {"b", "new b"}, {"c", "new c"}}));
}

TEST_F(ReplacingSetTest, AnyFailureLeavesEveryFileAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> fault;
        std::function<void(const std::string&, app::ReplacingWriter&)> between;
        std::string error;
    };
    // "new a" and "new b" are 5 bytes each, so a disk with room for 7 takes a whole and runs out 2
    // bytes into b. A fault on c comes when a and b already hold their new bytes, which must then
    // be taken back.
    const std::vector<Case> cases = {
        {"the disk fills up in the second file",
         [](const fs::path&) { faults::FillDiskAfter(7); },
         {},
         "b: cannot write: No space left on device"},
        {"the last rename fails, after two went in",
         [](const fs::path& folder) { faults::FailRenamesOnto((folder / "c").string()); },
         {},
         "c: cannot rename its temporary over it: Input/output error"},
        {"the first rename fails",
         [](const fs::path& folder) { faults::FailRenamesOnto((folder / "a").string()); },
         {},
         "a: cannot rename its temporary over it: Input/output error"},
        {"the dropped file cannot go",
         [](const fs::path& folder) { faults::FailRenamesOnto((folder / "stale").string()); },
         {},
         "stale: cannot remove it: Input/output error"},
        {"a file of the set cannot be opened",
         [](const fs::path& folder) { faults::MakeUnwritable((folder / "b").string()); },
         {},
         "b: cannot open for writing: Permission denied"},
        {"a file was left unsealed", [](const fs::path&) {},
         [](const std::string& name, app::ReplacingWriter& writer) {
             if (name == std::string("b")) writer.Abandon();
         },
         "b: was not written whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        faults::Clear();
        // c has no old version, so one left by an earlier case would pass for part of the starting
        // state; the folder is emptied before SetUp writes its three files again.
        for (const auto& entry : fs::directory_iterator(temp.Path())) fs::remove(entry.path());
        SetUp();
        const auto before = Contents(temp.Path());
        c.fault(temp.Path());
        EXPECT_FALSE(WriteSet(c.between));
        // The path join puts the folder and a slash before the expected text, so the message must
        // open with the full path of the file at fault.
        EXPECT_EQ(error, (temp.Path() / c.error).string());
        faults::Clear();
        EXPECT_EQ(Contents(temp.Path()), before);
    }
}

}  // namespace
