// What reads outside input, fed many generated files: point files through the module's reader,
// checked against an independent decoder of the format, and OBJ files through the host's document
// loader, checked against tinyobjloader's own whole-file reader. Seeded, so every run is the same.
#include <tiny_obj_loader.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "sources/pointfile.h"
#include "tests/support/host_fixture.h"

namespace {

using ept::Point;
using ept::Stack;

constexpr int FileCount = 300;

uint32_t LittleAt(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b) value |= uint32_t{static_cast<unsigned char>(bytes[at + b])} << (8 * b);
    return value;
}

// What a reader of the format must make of the bytes: the count, then as many coordinates as the
// file holds; a point the file ends in keeps zeros, and a point's first missing value ends it.
std::vector<float> Expected(const std::string& bytes, int32_t announced) {
    std::vector<float> values(3 * static_cast<std::size_t>(announced), 0.0f);
    const std::size_t available = (bytes.size() - 4) / 4;
    for (std::size_t i = 0; i < values.size() && i < available; ++i) {
        values[i] = std::bit_cast<float>(LittleAt(bytes, 4 + 4 * i));
    }
    return values;
}

std::string Little(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

class OutsideInputTest : public HostTest {
protected:
    std::mt19937 random{20261218};

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
};

TEST_F(OutsideInputTest, PointFilesOfAnyShapeReadAsTheFormatSays) {
    // Small enough that the largest counts below are refused, as on any machine.
    app::memory::SetCap(64 << 20);
    const std::string file = temp.File("input.ept").string();
    for (int n = 0; n < FileCount; ++n) {
        SCOPED_TRACE(n);
        std::string bytes;
        int32_t announced = 0;
        switch (Between(0, 3)) {
            case 0:  // nothing but noise
                for (int i = Between(0, 40); i > 0; --i) bytes.push_back(static_cast<char>(Between(0, 255)));
                break;
            case 1:  // a huge or negative count
                announced = static_cast<int32_t>(random());
                bytes = Little(static_cast<uint32_t>(announced));
                break;
            default:  // a small count with too few, enough or too many values
                announced = Between(-3, 20);
                bytes = Little(static_cast<uint32_t>(announced));
                for (int i = Between(0, 3 * 22) * 4 + Between(0, 3); i > 0; --i) {
                    bytes.push_back(static_cast<char>(Between(0, 255)));
                }
        }
        if (bytes.size() >= 4) announced = static_cast<int32_t>(LittleAt(bytes, 0));
        ept_test::WriteFileBytes(file, bytes);
        const std::size_t messagesBefore = app::messages::Log().size();

        Stack<Point> points;
        ept::ReadPointFile(ept_test::ModulePath(file), points);

        const bool refused = announced > 0 && uint64_t(announced) * sizeof(Point) > app::memory::Cap();
        if (bytes.size() < 4 || announced <= 0 || refused) {
            EXPECT_EQ(points.count, 0);
            EXPECT_EQ(points.elements, nullptr);
            EXPECT_EQ(app::messages::Log().size(), messagesBefore + (refused ? 1 : 0));
            continue;
        }
        ASSERT_EQ(points.count, announced);
        const std::vector<float> expected = Expected(bytes, announced);
        for (int32_t i = 0; i < points.count; ++i) {
            const Point& p = points.elements[i];
            EXPECT_EQ(std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(expected[3 * i]));
            EXPECT_EQ(std::bit_cast<uint32_t>(p.y), std::bit_cast<uint32_t>(expected[3 * i + 1]));
            EXPECT_EQ(std::bit_cast<uint32_t>(p.z), std::bit_cast<uint32_t>(expected[3 * i + 2]));
        }
    }
}

// A generated OBJ file: objects, points, faces over the points seen so far, comments and groups.
std::string GenerateObj(std::mt19937& random, int& pointsWritten) {
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* lineEnd = between(0, 1) ? "\n" : "\r\n";
    std::string text;
    pointsWritten = 0;
    for (int line = between(0, 60); line > 0; --line) {
        switch (between(0, 7)) {
            case 0: text += "o part" + std::to_string(between(0, 9)); break;
            case 1: text += "# a comment"; break;
            case 2: text += "g group"; break;
            case 3:
                if (pointsWritten >= 3) {
                    text += "f";
                    for (int corner = 0; corner < 3; ++corner)
                        text += " " + std::to_string(between(1, pointsWritten));
                    break;
                }
                [[fallthrough]];
            default:
                text += "v " + std::to_string(between(-1000, 1000) / 8.0) + " " +
                        std::to_string(between(-1000, 1000) / 4.0) + " " + std::to_string(between(-9, 9));
                ++pointsWritten;
        }
        text += lineEnd;
    }
    return text;
}

TEST_F(OutsideInputTest, ObjDocumentsHoldThePointsAnotherReaderSeesInItsOrder) {
    const std::string file = temp.File("input.obj").string();
    for (int n = 0; n < FileCount; ++n) {
        SCOPED_TRACE(n);
        int pointsWritten = 0;
        const std::string text = GenerateObj(random, pointsWritten);
        ept_test::WriteFileBytes(file, text);

        tinyobj::attrib_t reference;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warnings, errors;
        ASSERT_TRUE(tinyobj::LoadObj(&reference, &shapes, &materials, &warnings, &errors, file.c_str()));
        ASSERT_EQ(reference.vertices.size(), 3u * pointsWritten);

        EptDocument* document = app::LoadObjDocument(file);
        ASSERT_NE(document, nullptr) << text;
        std::vector<float> loaded;
        for (EptObject* object : app::scene::Objects(document)) {
            for (const EptPoint& p : app::scene::Points(object))
                loaded.insert(loaded.end(), {p.x, p.y, p.z});
        }
        EXPECT_EQ(loaded, std::vector<float>(reference.vertices.begin(), reference.vertices.end()));
        app::scene::FreeDocument(document);
    }
}

TEST_F(OutsideInputTest, NoiseIsNeverADocumentAndLeavesNothingBehind) {
    const std::string file = temp.File("noise.obj").string();
    for (int n = 0; n < FileCount; ++n) {
        SCOPED_TRACE(n);
        int pointsWritten = 0;
        std::string text = GenerateObj(random, pointsWritten);
        // One byte that no OBJ file holds, somewhere in it.
        text.insert(text.begin() + Between(0, static_cast<int>(text.size())), '\0');
        ept_test::WriteFileBytes(file, text);
        EXPECT_EQ(app::LoadObjDocument(file), nullptr);
    }
    EXPECT_TRUE(app::scene::Documents().empty());
}

}  // namespace
