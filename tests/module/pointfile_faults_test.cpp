// Point files against the file system's faults, through the module's writer and reader and the
// host's own services: folders that are missing or refuse writes, a disk that fills up in the middle
// of a file, and names that are awkward to a file system. Played through the host's fault injection,
// since CI runs as root.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"
#include "host/path.h"
#include "sources/pointfile.h"
#include "tests/support/host_fixture.h"

namespace {

using ept::Point;
using ept::Stack;
using ept_test::ModulePath;
using ept_test::ModuleText;

class PointFileFaultsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        document = app::scene::CreateDocument();
    }

    EptObject* Mesh(int32_t points, float base, std::string name = "Cube") {
        std::vector<EptPoint> values;
        for (int32_t i = 0; i < points; ++i) values.push_back({base + i, base - i, base});
        return app::scene::AddObject(document, nullptr, EPT_OBJECT_MESH, std::move(name), std::move(values));
    }

    // The points of the file as the module reads them, flattened.
    static std::vector<float> Read(const std::filesystem::path& file) {
        Stack<Point> points;
        ept::ReadPointFile(ModulePath(file), points);
        std::vector<float> values;
        for (int32_t i = 0; i < points.count; ++i)
            values.insert(values.end(), {points.elements[i].x, points.elements[i].y, points.elements[i].z});
        return values;
    }

    static std::vector<float> Expected(int32_t points, float base) {
        std::vector<float> values;
        for (int32_t i = 0; i < points; ++i) values.insert(values.end(), {base + i, base - i, base});
        return values;
    }

    static std::size_t EntriesIn(const std::filesystem::path& folder) {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    EptDocument* document = nullptr;
};

// A target the host refuses: nothing is written, the file that was there stays, the module reports
// nothing, and the host's journal names the file as not written.
TEST_F(PointFileFaultsTest, AFolderThatRefusesWritesKeepsWhatItHeld) {
    const auto missing = temp.File("missing/walk_1.ept");
    const auto readOnly = temp.MakeFolder("read-only");
    const auto kept = temp.WriteBytes("read-only/walk_1.ept", "old");
    app::faults::MakeUnwritable(readOnly.string());
    for (const auto& target : {missing, kept, readOnly / "walk_2.ept"}) {
        SCOPED_TRACE(target.string());
        ept::WritePointFile(Mesh(3, 1), ModulePath(target));
        EXPECT_FALSE(app::WriteJournal().back().opened);
    }
    EXPECT_FALSE(temp.Exists("missing"));
    EXPECT_EQ(temp.ReadBytes("read-only/walk_1.ept"), "old");
    EXPECT_EQ(EntriesIn(readOnly), 1u);
    EXPECT_TRUE(app::messages::Log().empty());
}

// The disk fills up at the count, in the first buffer, or deep into the points of a point file that
// is written over a good one: the good one is still read whole, and no temporary is left beside it.
TEST_F(PointFileFaultsTest, ADiskThatFillsUpMidFileLeavesTheGoodFile) {
    const auto folder = temp.MakeFolder("cache");
    const auto file = folder / "walk_1.ept";
    ept::WritePointFile(Mesh(100, 5), ModulePath(file));
    ASSERT_EQ(Read(file), Expected(100, 5));

    for (std::uint64_t room : {0u, 2u, 4u, 1000u, 70000u, 500000u}) {
        SCOPED_TRACE(room);
        app::faults::FillDiskAfter(room);
        ept::WritePointFile(Mesh(60000, -3), ModulePath(file));  // 720,004 bytes: never room enough
        app::faults::Clear();
        EXPECT_FALSE(app::WriteJournal().back().complete);
        EXPECT_EQ(Read(file), Expected(100, 5));
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
    EXPECT_TRUE(app::messages::Log().empty());

    // With room again the same write lands whole.
    ept::WritePointFile(Mesh(60000, -3), ModulePath(file));
    EXPECT_TRUE(app::WriteJournal().back().complete);
    EXPECT_EQ(Read(file), Expected(60000, -3));
}

// Names a user's objects and folders may carry: spaces, non-ASCII letters, bytes that are not UTF-8,
// and a file name as long as the file system takes. Each is written, listed and read back.
TEST_F(PointFileFaultsTest, AwkwardNamesAreWrittenListedAndReadBack) {
    struct Case {
        const char* what;
        std::string folder;
        std::string objectName;
        std::string fileName;
    };
    const std::string longName(251, 'w');  // with ".ept", 255 bytes: the longest file name there is
    const Case cases[] = {
        {"spaces", "my cache", "Cube 01", "Cube 01.ept"},
        {"non-ASCII", "Würfel ☃", "Ärmel.1", "Ärmel.ept"},
        {"not UTF-8", "caf\xE9", "walk_1", "walk_1.ept"},
        {"longest name", "long", longName, longName + ".ept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = temp.MakeFolder(c.folder);
        const host::Path file = ept::MakePointFileName(ModulePath(folder), ModuleText(c.objectName));
        EXPECT_EQ(app::PathString(file.Handle()), (folder / c.fileName).string());
        ept::WritePointFile(Mesh(4, 2), file);
        EXPECT_TRUE(app::WriteJournal().back().complete);

        const EptHostInterface& table = *app::HostInterface();
        EptFolderList* list = table.OpenFolderList();
        ASSERT_EQ(table.StartFolderList(list, ModulePath(folder).Handle()), 1);
        std::vector<std::string> listed;
        while (table.NextFolderEntry(list)) {
            host::Path name;
            table.GetEntryName(list, name.Handle());
            listed.push_back(app::PathString(name.Handle()));
        }
        table.CloseFolderList(list);
        EXPECT_EQ(listed, std::vector<std::string>{c.fileName});
        EXPECT_EQ(Read(folder / c.fileName), Expected(4, 2));
    }
}

}  // namespace
