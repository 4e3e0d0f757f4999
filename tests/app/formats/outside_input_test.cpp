// What reads outside input, fed many generated files: point files through the module's reader,
// checked against an independent decoder of the format, and OBJ files (generated ones and the fuzz
// corpus) through the host's document loader, checked against tinyobjloader's whole-file reader and
// a correctly rounded reading of each coordinate. Seeded, so every run is the same.
#include <tiny_obj_loader.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/scene/obj_document.h"
#include "app/scene/scene.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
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

// Enough digits to tell every float apart.
std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// A coordinate as exporters write them: exact binary fractions, short decimals, or as many digits as
// a float or a double needs, some in exponent form.
std::string Coordinate(std::mt19937& random) {
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const double value = std::uniform_real_distribution<double>(-1000.0, 1000.0)(random);
    char text[64];
    switch (between(0, 4)) {
        case 0: return std::to_string(between(-1000, 1000) / 8.0);
        case 1: std::snprintf(text, sizeof text, "%.6f", value); break;
        case 2:
            std::snprintf(text, sizeof text, "%.*g", between(7, 9), value * std::pow(10.0, between(-30, 30)));
            break;
        case 3: std::snprintf(text, sizeof text, "%.17g", value); break;
        default: std::snprintf(text, sizeof text, "%.8e", value / 1e6);
    }
    return text;
}

// A corner naming one of the points so far, from the start or back from the latest, with or
// without a texture coordinate and a normal.
std::string Corner(std::mt19937& random, int points) {
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::string point =
        between(0, 3) ? std::to_string(between(1, points)) : "-" + std::to_string(between(1, points));
    const char* rest[] = {"", "", "/1", "//1", "/1/1", "/2", "/-1/1"};
    return point + rest[between(0, 6)];
}

// A generated OBJ file: objects, points, faces over the points seen so far, comments and groups.
std::string GenerateObj(std::mt19937& random, int& pointsWritten) {
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* lineEnd = between(0, 1) ? "\n" : "\r\n";
    std::string text = "vt 0 1\nvt 0.25 0.75\nvn 0 0 1" + std::string(lineEnd);
    pointsWritten = 0;
    for (int line = between(0, 60); line > 0; --line) {
        switch (between(0, 7)) {
            case 0: text += "o part" + std::to_string(between(0, 9)); break;
            case 1: text += "# a comment"; break;
            case 2: text += "g group"; break;
            case 3:
                if (pointsWritten >= 3) {
                    text += "f";
                    for (int corner = 0; corner < 3; ++corner) text += " " + Corner(random, pointsWritten);
                    break;
                }
                [[fallthrough]];
            default:
                text += "v " + Coordinate(random) + " " + Coordinate(random) + " " + Coordinate(random);
                ++pointsWritten;
        }
        text += lineEnd;
    }
    return text;
}

// The texts of the coordinates of every `v` statement, three a statement ("" where one is missing),
// for texts whose lines each hold one statement.
std::vector<std::string> CoordinateTexts(const std::string& text) {
    std::vector<std::string> coordinates;
    std::istringstream lines(std::regex_replace(text, std::regex("\r\n?"), "\n"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword != "v") continue;
        for (int i = 0; i < 3; ++i) {
            std::string word;
            words >> word;
            coordinates.push_back(word);
        }
    }
    return coordinates;
}

// Holds the document the host loads from the file against tinyobjloader's reading of it: the same
// points in the same order and the same faces. Where tinyobjloader reads a coordinate otherwise,
// the document must hold the correctly rounded value (strtof's); each such case is appended to
// differences. False, with nothing compared, for a file the host refuses.
bool ExpectTheReferenceDocument(const std::string& file, std::string& differences) {
    SCOPED_TRACE(file);
    EptDocument* document = app::LoadObjDocument(file);
    if (!document) return false;
    // tinyobjloader takes a byte-order mark for part of the first statement; the host skips it.
    std::string text = ept_test::ReadFileBytes(file);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::istringstream stream(text);
    tinyobj::attrib_t reference;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, errors;
    EXPECT_TRUE(
        tinyobj::LoadObj(&reference, &shapes, &materials, &warnings, &errors, &stream, nullptr, false));
    std::vector<float> loaded;
    std::vector<std::vector<int32_t>> faces;  // of three corners or more, as tinyobjloader keeps them
    // Per face, u v of each corner when the face keeps texture coordinates; nullopt for a face that
    // reaches into other objects' points, which keeps none.
    std::vector<std::optional<std::vector<float>>> textures;
    for (EptObject* object : app::scene::Objects(document)) {
        const auto first = static_cast<int32_t>(loaded.size() / 3);
        for (const EptPoint& p : app::scene::Points(object)) loaded.insert(loaded.end(), {p.x, p.y, p.z});
        for (const app::scene::Face& face : app::scene::Faces(object)) {
            if (face.corners.size() < 3) continue;
            faces.push_back(face.corners);
            if (face.local)
                for (int32_t& corner : faces.back()) corner += first;
            std::optional<std::vector<float>>& uv = textures.emplace_back();
            if (!face.local) continue;
            uv.emplace();
            for (int32_t texture : face.textureCorners)
                uv->insert(uv->end(), {app::scene::TextureCoordinates(object).at(texture).u,
                                       app::scene::TextureCoordinates(object).at(texture).v});
        }
    }
    app::scene::FreeDocument(document);

    const std::vector<std::string> texts = CoordinateTexts(text);
    EXPECT_EQ(loaded.size(), reference.vertices.size());
    EXPECT_EQ(texts.size(), loaded.size());
    if (loaded.size() != reference.vertices.size() || texts.size() != loaded.size()) return true;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (std::bit_cast<uint32_t>(loaded[i]) == std::bit_cast<uint32_t>(reference.vertices[i])) continue;
        const float rounded = std::strtof(texts[i].c_str(), nullptr);
        differences += file + ": \"" + texts[i] + "\": tinyobjloader " + FloatText(reference.vertices[i]) +
                       ", the host " + FloatText(loaded[i]) + "\n";
        EXPECT_EQ(std::bit_cast<uint32_t>(loaded[i]), std::bit_cast<uint32_t>(rounded)) << texts[i];
    }
    std::vector<std::vector<int32_t>> referenceFaces;
    std::vector<std::vector<float>> referenceTextures;  // a face's only when every corner has one
    for (const tinyobj::shape_t& shape : shapes) {
        std::size_t next = 0;
        for (unsigned char corners : shape.mesh.num_face_vertices) {
            std::vector<int32_t>& face = referenceFaces.emplace_back();
            std::vector<float>& uv = referenceTextures.emplace_back();
            for (unsigned char c = 0; c < corners; ++c) {
                const tinyobj::index_t& corner = shape.mesh.indices[next++];
                face.push_back(corner.vertex_index);
                if (corner.texcoord_index >= 0)
                    uv.insert(uv.end(), {reference.texcoords[2 * corner.texcoord_index],
                                         reference.texcoords[2 * corner.texcoord_index + 1]});
            }
            if (uv.size() != 2 * face.size()) uv.clear();
        }
    }
    EXPECT_EQ(faces, referenceFaces);
    if (faces != referenceFaces) return true;
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (textures[i]) {
            EXPECT_EQ(*textures[i], referenceTextures[i]) << "face " << i;
        }
    return true;
}

TEST_F(OutsideInputTest, ObjDocumentsHoldWhatAnotherReaderSeesWithCoordinatesCorrectlyRounded) {
    std::string differences;
    for (int n = 0; n < FileCount; ++n) {
        int pointsWritten = 0;
        const std::string text = GenerateObj(random, pointsWritten);
        const std::string file = temp.WriteBytes("generated_" + std::to_string(n) + ".obj", text).string();
        EXPECT_TRUE(ExpectTheReferenceDocument(file, differences)) << text;
    }
    // The fuzz target's seeds and the inputs of its findings, which are OBJ files of every kind.
    std::size_t corpusFiles = 0;
    for (const char* folder : {"/fuzz/corpus/obj_document", "/fuzz/regressions/obj_document"}) {
        for (const auto& entry : std::filesystem::directory_iterator(EPT_SOURCE_DIR + std::string(folder))) {
            corpusFiles += ExpectTheReferenceDocument(entry.path().string(), differences) ? 1 : 0;
        }
    }
    EXPECT_GT(corpusFiles, 0u) << "the corpus holds files the host loads";
    std::cout << (differences.empty() ? "tinyobjloader reads every coordinate as the host does\n"
                                      : "Where tinyobjloader reads coordinates otherwise:\n" + differences);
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
