// The host's point-file reader and writer (for callers outside the module, as the Python module):
// the same bytes and the same points as the module's own writer and reader, awkward floats
// included, and refusals where the module would read zeros or nothing.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/formats/point_file.h"
#include "app/scene/scene.h"
#include "sources/pointfile.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ModulePath;

// A memory cap no file of these tests comes near, where the cap is not what is tested.
constexpr uint64_t AmpleCap = uint64_t{1} << 40;

// NaN payloads, -0, infinities, the smallest subnormal, the largest finite value.
constexpr uint32_t AwkwardBits[] = {0x7FC12345, 0xFFA00001, 0x80000000, 0x7F800000,
                                    0xFF800000, 0x00000001, 0x7F7FFFFF, 0x3F800000};

// Point i takes the patterns at i, i + 3 and i + 5, modulo 8, so the three coordinates of a point
// always differ. Point 0 gets a NaN with a payload, +infinity and the smallest subnormal. From 8
// points on, each coordinate has held each of the eight patterns; a single point shows only three
// of them.
std::vector<EptPoint> AwkwardPoints(int count) {
    std::vector<EptPoint> points(count);
    for (int i = 0; i < count; ++i)
        points[i] = {std::bit_cast<float>(AwkwardBits[i % 8]), std::bit_cast<float>(AwkwardBits[(i + 3) % 8]),
                     std::bit_cast<float>(AwkwardBits[(i + 5) % 8])};
    return points;
}

// Points are compared as integers because float comparison would hide what is tested: a NaN is
// unequal even to itself, and -0 equals 0. The order is x, y, z, point after point, so a mismatch
// at position n belongs to point n / 3.
std::vector<uint32_t> Bits(const EptPoint* points, std::size_t count) {
    std::vector<uint32_t> bits;
    for (std::size_t i = 0; i < count; ++i)
        bits.insert(bits.end(), {std::bit_cast<uint32_t>(points[i].x), std::bit_cast<uint32_t>(points[i].y),
                                 std::bit_cast<uint32_t>(points[i].z)});
    return bits;
}

// The count as a point file starts with it: four bytes, lowest first. The cast to unsigned makes
// the shifts well defined for negative counts, so -3 becomes FD FF FF FF.
std::string Count(int32_t count) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<uint32_t>(count) >> (8 * i)) & 0xFF);
    return bytes;
}

class PointFileFormatTest : public HostTest {};

TEST_F(PointFileFormatTest, WritesTheModulesBytesAndReadsWhatTheModuleReads) {
    for (int count : {1, 37}) {  // a mesh without points the module writes no file for
        const std::vector<EptPoint> points = AwkwardPoints(count);
        EptDocument* document = app::scene::CreateDocument();
        EptObject* mesh = app::scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Mesh", points);
        ept::WritePointFile(mesh, ModulePath(temp.File("module.ept")));
        // The document can go here, since the comparisons below use only the local points and the
        // files.
        app::scene::FreeDocument(document);

        std::string error;
        ASSERT_TRUE(
            app::point_file::Write(temp.File("host.ept").string(), points.data(), points.size(), error))
            << error;
        // Equal bytes alone would not prove the readers, so each side then reads the file that the
        // other side wrote.
        EXPECT_EQ(temp.ReadBytes("host.ept"), temp.ReadBytes("module.ept")) << count << " points";

        std::vector<EptPoint> read;
        std::string warning;
        ASSERT_TRUE(app::point_file::Read(temp.File("module.ept").string(), AmpleCap, read, error, warning))
            << error;
        EXPECT_EQ(Bits(read.data(), read.size()), Bits(points.data(), points.size()));
        ept::Stack<ept::Point> moduleRead;
        // The host's file goes through the module's reader; its points are copied into the host's
        // type so that Bits can compare both.
        ept::ReadPointFile(ModulePath(temp.File("host.ept")), moduleRead);
        std::vector<EptPoint> moduleValues;
        for (int32_t i = 0; i < moduleRead.count; ++i)
            moduleValues.push_back(
                {moduleRead.elements[i].x, moduleRead.elements[i].y, moduleRead.elements[i].z});
        EXPECT_EQ(Bits(moduleValues.data(), moduleValues.size()), Bits(points.data(), points.size()));
        EXPECT_EQ(warning, "");
    }
}

TEST_F(PointFileFormatTest, OddFiles) {
    // Twelve bytes are one point of three floats. Every byte is 1, which makes finite values, so
    // nothing but the length and the count is odd in these files.
    const std::string point(12, '\x01');
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
        std::size_t points;
        std::string message;  // the error, or the warning of a file that reads
    } cases[] = {
        {"a count of 0", Count(0), true, 0, ""},
        {"a negative count, read as no points as the module does", Count(-3) + point, true, 0, ""},
        {"bytes after the points", Count(1) + point + "xyz", true, 1,
         "3 bytes after its points were not read"},
        {"shorter than its count", Count(3) + point, false, 0, "announces 3 points but holds only 1"},
        {"shorter than a count", std::string("\x01\x00", 2), false, 0,
         "too short for a point count (2 bytes)"},
        {"a count far past the file", Count(0x7FFFFFFF), false, 0,
         "announces 2147483647 points but holds only 0"},
    };
    for (const Case& c : cases) {
        temp.WriteBytes("odd.ept", c.bytes);
        // The list starts with a point in it, so a file that reads as no points must also empty
        // what the caller passed.
        std::vector<EptPoint> read{{9, 9, 9}};
        std::string error, warning;
        EXPECT_EQ(app::point_file::Read(temp.File("odd.ept").string(), AmpleCap, read, error, warning),
                  c.read)
            << c.what;
        // Only a file that reads has its points and warning checked; after a refusal the error
        // alone counts, and the test expects nothing of the list.
        if (c.read) {
            EXPECT_EQ(read.size(), c.points) << c.what;
            EXPECT_EQ(warning, c.message) << c.what;
        } else {
            EXPECT_EQ(error, c.message) << c.what;
        }
    }
    // Points past the cap the caller gives are refused before any is taken.
    temp.WriteBytes("odd.ept", Count(9) + std::string(9 * 12, '\x01'));
    // Nine points take 108 bytes: a cap of 100 refuses them and a cap of 108 lets them in. The cap
    // is therefore inclusive and counts the points alone, not the 4 bytes of the count in front of
    // them.
    std::vector<EptPoint> read;
    std::string error, warning;
    EXPECT_FALSE(app::point_file::Read(temp.File("odd.ept").string(), 100, read, error, warning));
    EXPECT_NE(error.find("more than the memory cap of 100"), std::string::npos) << error;
    EXPECT_TRUE(app::point_file::Read(temp.File("odd.ept").string(), 108, read, error, warning)) << error;
}

TEST_F(PointFileFormatTest, AFailedWriteLeavesTheEarlierFile) {
    // The first list makes a file of 28 bytes and the second one of 6004, so a disk that fills
    // after 100 bytes stops the second write partway.
    const std::vector<EptPoint> first = AwkwardPoints(2), second = AwkwardPoints(500);
    const std::string file = temp.File("kept.ept").string();
    std::string error;
    ASSERT_TRUE(app::point_file::Write(file, first.data(), first.size(), error));
    const std::string before = temp.ReadBytes("kept.ept");
    app::faults::FillDiskAfter(100);
    EXPECT_FALSE(app::point_file::Write(file, second.data(), second.size(), error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    // The full disk is cleared first, so the next failure can come only from the folder that
    // refuses writing.
    app::faults::Clear();
    app::faults::MakeUnwritable(temp.Path().string());
    EXPECT_FALSE(app::point_file::Write(file, second.data(), second.size(), error));
    app::faults::Clear();
    // One comparison covers both failed writes: neither the partial one nor the refused one may
    // have touched the earlier bytes.
    EXPECT_EQ(temp.ReadBytes("kept.ept"), before);
    std::vector<EptPoint> read;
    std::string warning;
    app::faults::MakeUnreadable(file);
    EXPECT_FALSE(app::point_file::Read(file, AmpleCap, read, error, warning));
    // The whole text is compared: it names no file, so a caller that wants the path in its line
    // has to add it.
    EXPECT_EQ(error, "cannot open: Permission denied");
}

}  // namespace
