// The OBJ reader on texts: the plain data it gives, how it reads numbers, continued lines and
// corners, and which reason wins when a text has more than one fault.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/formats/obj_reader.h"
#include "tests/support/host_fixture.h"
#include "tests/support/point_bits.h"

namespace {

using ept_test::Bits;

app::ObjData Read(std::string_view text) {
    app::ObjData data;
    std::string error;
    EXPECT_TRUE(app::ReadObjText(text, "file", data, error)) << error;
    return data;
}

std::string Refusal(std::string_view text) {
    app::ObjData data;
    std::string error;
    EXPECT_FALSE(app::ReadObjText(text, "file", data, error)) << text;
    EXPECT_TRUE(data.objects.empty());
    return error;
}

// The first point's x, read from "v <text> 0 0".
float X(const std::string& text) {
    const app::ObjData data = Read("v " + text + " 0 0\n");
    return data.objects.at(0).points.at(0).x;
}

TEST(ObjReaderTest, ObjectsKeepTheirPointsAndFacesWithCornersAmongAllPoints) {
    const app::ObjData data = Read(
        "v 1 2 3\nv 4 5 6\n"
        "g ignored\no  Second part \nvt 0 1\nvn 0 0 1\nv 7 8 9\n"
        "f 1 2 3\nf -1/1 -2/1/1 -3//1 3\nl 1 2\np -1\nf \n"
        "o Empty\n");
    ASSERT_EQ(data.objects.size(), 3u);
    const app::ObjData::Object& first = data.objects[0];
    EXPECT_EQ(first.name, "file");
    EXPECT_EQ(first.firstPoint, 0);
    EXPECT_EQ(Bits(first.points), Bits({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(first.faceEnds.empty());

    const app::ObjData::Object& second = data.objects[1];
    EXPECT_EQ(second.name, "Second part");
    EXPECT_EQ(second.firstPoint, 2);
    EXPECT_EQ(Bits(second.points), Bits({{7, 8, 9}}));
    EXPECT_EQ(second.corners, (std::vector<int32_t>{0, 1, 2, 2, 1, 0, 2}));
    EXPECT_EQ(second.faceEnds, (std::vector<std::size_t>{3, 7}));

    EXPECT_EQ(data.objects[2].name, "Empty");
    EXPECT_EQ(data.objects[2].firstPoint, 3);
    EXPECT_TRUE(data.objects[2].points.empty());
}

TEST(ObjReaderTest, TextureCoordinatesAreTheFilesAndFacesNameThemWhenEveryCornerDoes) {
    const app::ObjData data = Read(
        "vt 0.25 0.5\nvt 1 2 3\nvt\nvt 7\n"
        "o Mesh\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n");
    ASSERT_EQ(data.textureCoordinates.size(), 3u);  // a keyword alone states nothing
    EXPECT_EQ(data.textureCoordinates[0].u, 0.25f);
    EXPECT_EQ(data.textureCoordinates[0].v, 0.5f);
    EXPECT_EQ(data.textureCoordinates[0].w, 0.0f);
    EXPECT_EQ(data.textureCoordinates[1].w, 3.0f);
    EXPECT_EQ(data.textureCoordinates[2].u, 7.0f);
    EXPECT_EQ(data.textureCoordinates[2].v, 0.0f);

    const std::string points = "vt 0 0\nvt 1 0\nvt 0 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char* faces;
        std::vector<int32_t> cornerTextures;
    } cases[] = {
        {"f 1 2 3\n", {}},
        {"f 1/1 2/2 3/3\n", {0, 1, 2}},
        {"f 1/3/1 2/2/1 3/1/1\n", {2, 1, 0}},
        {"f -3/-3 -2/-2 -1/-1\n", {0, 1, 2}},
        // One corner without, or naming one the file does not define: the face has none.
        {"f 1/1 2/2 3//1\nf 1/1 2/2 3/3\n", {-1, -1, -1, 0, 1, 2}},
        {"f 1/1 2/2 3/4\nf 1/1 2/2 3/3\n", {-1, -1, -1, 0, 1, 2}},
        {"f 1/1 2/2 3/3\nf 1/0 2/2 3/3\n", {0, 1, 2, -1, -1, -1}},
        {"f 1/1 2/2 3//1\n", {}},
        {"f 1 2 3\nf 3/3 2/2 1/1\nf 1 2 3\n", {-1, -1, -1, 2, 1, 0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const app::ObjData read = Read(points + c.faces);
        ASSERT_EQ(read.objects.size(), 1u) << c.faces;
        EXPECT_EQ(read.objects[0].cornerTextures, c.cornerTextures) << c.faces;
    }
    // A texture coordinate defined after the face is not one the face can name.
    EXPECT_EQ(Read("v 0 0 0\nf 1/1\nvt 0 0\nf 1/1\n").objects.at(0).cornerTextures,
              (std::vector<int32_t>{-1, 0}));
}

TEST(ObjReaderTest, CoordinatesAreCorrectlyRoundedAndOddTextsReadAsOtherReadersDo) {
    using Limits = std::numeric_limits<float>;
    const float infinity = Limits::infinity();
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        // Correctly rounded, where rounding through a double first can go wrong.
        {"0.1", 0.1f},
        {"1.00000005960464477539062500001", 1.00000011920928955078125f},
        {"1.000000059604644775390625", 1.0f},
        {"3.4028235e38", Limits::max()},
        {"1e-45", Limits::denorm_min()},
        {"-2.5E-3", -0.0025f},
        {"1.e1", 10.0f},
        {".5", 0.5f},
        {"-.5e+1", -5.0f},
        {"+1.5", 1.5f},
        {"0000000000000000000000000000012.5", 12.5f},
        // Past the range of a float: infinity or zero, with the sign.
        {"3.4028236e38", infinity},
        {"-1e39", -infinity},
        {"1e-46", 0.0f},
        {"-0.0000001e-39", -0.0f},
        {"-0", -0.0f},
        {"0e4567", 0.0f},  // zero times a power past the doubles is still zero
        {"-0.000e9999", -0.0f},
        // The longest prefix that reads as a number counts.
        {"1.5abc", 1.5f},
        {"1.5.3", 1.5f},
        {"2e3e4", 2000.0f},
        {"1,5", 1.0f},
        {"0x1p3", 0.0f},
        // What is no finite number is written by its name, and read back as strtof reads it.
        {"inf", infinity},
        {"-Infinity", -infinity},
        {"+inf", infinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::bit_cast<uint32_t>(X(c.text)), std::bit_cast<uint32_t>(c.value));
        if (c.value != 0.0f && std::abs(c.value) != infinity && c.text[0] != '+') {
            EXPECT_EQ(X(c.text), std::strtof(c.text, nullptr));
        }
    }
    // A word without such a prefix, or with an "e" left without digits, is no number: reading it as
    // 0 would move the point without a word. A texture coordinate is refused the same, kept or not.
    for (const char* word :
         {"x", "1e", "2.5e+", "7ex", "-.", ".", ".e5", ".E+9999", "-", "info", "nan2", "abc"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Refusal("v 0 " + std::string(word) + " 0\n"),
                  "line 1: the coordinate " + std::string(word) + " is not a number");
        EXPECT_EQ(Refusal("v 0 0 0\nvt 0 0 " + std::string(word) + "\n"),
                  "line 2: the coordinate " + std::string(word) + " is not a number");
    }
    EXPECT_TRUE(std::isnan(X("nan")) && std::isnan(X("-NaN")));
    // Missing coordinates are 0, and any beyond the third are no part of the point.
    EXPECT_EQ(Bits(Read("v 5\nv\t1 2 3 4 5\nv \n").objects[0].points),
              Bits({{5, 0, 0}, {1, 2, 3}, {0, 0, 0}}));
}

TEST(ObjReaderTest, DecimalsOfEveryLengthAndNearFloatMidpointsAreCorrectlyRounded) {
    // Halfway between two floats, and a little either side, with up to 17 digits; and the short
    // forms exporters write.
    std::mt19937 random(20261218);
    std::vector<std::string> texts;
    char text[64];
    for (int i = 0; i < 20000; ++i) {
        const float low = std::bit_cast<float>(static_cast<uint32_t>(0x30000000u + random() % 0x20000000u));
        const double midpoint = (double(low) + double(std::nextafter(low, 1e30f))) / 2;
        std::snprintf(text, sizeof text, "%.*g", 7 + i % 11, midpoint);
        texts.push_back(text);
        std::snprintf(text, sizeof text, "%.6f", midpoint);
        texts.push_back(text);
    }
    std::string obj;
    for (std::size_t i = 0; i + 2 < texts.size(); i += 3)
        obj += "v " + texts[i] + " -" + texts[i + 1] + " " + texts[i + 2] + "\n";
    const app::ObjData data = Read(obj);
    const std::vector<EptPoint>& points = data.objects.at(0).points;
    ASSERT_EQ(points.size(), texts.size() / 3);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(texts[3 * i] + " " + texts[3 * i + 1] + " " + texts[3 * i + 2]);
        EXPECT_EQ(std::bit_cast<uint32_t>(points[i].x),
                  std::bit_cast<uint32_t>(std::strtof(texts[3 * i].c_str(), nullptr)));
        EXPECT_EQ(std::bit_cast<uint32_t>(points[i].y),
                  std::bit_cast<uint32_t>(-std::strtof(texts[3 * i + 1].c_str(), nullptr)));
        EXPECT_EQ(std::bit_cast<uint32_t>(points[i].z),
                  std::bit_cast<uint32_t>(std::strtof(texts[3 * i + 2].c_str(), nullptr)));
    }
}

// What says how faces are drawn (material, groups, smoothing) is kept where it stood among the
// faces, the libraries once for the file; what is in force when an object starts is its first.
TEST(ObjReaderTest, MaterialsGroupsAndSmoothingStayBesideTheirFaces) {
    const app::ObjData data = Read(
        "mtllib a.mtl  b.mtl\nusemtl Skin\ns 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
        "usemtl Bone\ng arm left\nf 1 2 3\ns off\no Prop\nusemtl Metal\nv 1 1 1\nf 2 3 4\nusemtl Paint\n");
    EXPECT_EQ(data.materialLibraries, (std::vector<std::string>{"a.mtl  b.mtl"}));
    ASSERT_EQ(data.objects.size(), 2u);
    auto texts = [](const app::ObjData::Object& object) {
        std::vector<std::pair<std::size_t, std::string>> kept;
        for (const app::FaceStatement& statement : object.statements)
            kept.emplace_back(statement.beforeFace, statement.text);
        return kept;
    };
    using Kept = std::vector<std::pair<std::size_t, std::string>>;
    EXPECT_EQ(texts(data.objects[0]),
              (Kept{{0, "usemtl Skin"}, {0, "s 1"}, {1, "usemtl Bone"}, {1, "g arm left"}, {2, "s off"}}));
    // Prop starts with what was in force, its own material taking the place of Bone's.
    EXPECT_EQ(texts(data.objects[1]),
              (Kept{{0, "g arm left"}, {0, "s off"}, {0, "usemtl Metal"}, {1, "usemtl Paint"}}));
}

TEST(ObjReaderTest, ABackslashBeforeALineEndContinuesTheStatement) {
    const app::ObjData data = Read(
        "o long \\\r\n name\n"
        "v 1 \\\n 2\\\n3\n"
        "v\\\n4 5 6\n"
        "# a comment ends at its line \\\n"
        "f 1 \\\r2 \\\n\\\n 1\n"
        "v 7\\8 9 10\\\n");
    ASSERT_EQ(data.objects.size(), 1u);
    EXPECT_EQ(data.objects[0].name, "long   name");
    EXPECT_EQ(Bits(data.objects[0].points), Bits({{1, 2, 3}, {4, 5, 6}, {7, 9, 10}}))
        << "a backslash elsewhere is a byte of its word";
    EXPECT_EQ(data.objects[0].corners, (std::vector<int32_t>{0, 1, 0}));
    // Reasons name the line where the fault is, counting every line of the file.
    EXPECT_EQ(Refusal("v 0 0 0\nf 1 \\\n 2\n"), "line 3: names point 2, which the file does not define");
    EXPECT_EQ(Refusal("v 1 \\\r\n\\\r\n 1e99999 2\n"),
              "line 3: the exponent of 1e99999 has more than four digits");
}

TEST(ObjReaderTest, AZeroByteOutweighsEveryOtherReasonAndAStrayCornerEveryOtherLosesToAll) {
    const std::string zero(1, '\0');
    EXPECT_EQ(Refusal("prose first\nv 1 2 3\n" + zero), "holds a zero byte, which no OBJ file does");
    EXPECT_EQ(Refusal("v 1 2 3\nf 7\n# " + zero + "\n"), "holds a zero byte, which no OBJ file does");
    EXPECT_EQ(Refusal("v 1 2" + zero + " 3\n"), "holds a zero byte, which no OBJ file does");
    // A fourth part of a corner counts as a corner of its own, which names no point...
    EXPECT_EQ(Refusal("v 0 0 0\nf 1/1/1/1 1 1\n"), "a face names a point the file does not define");
    EXPECT_EQ(Refusal("v 0 0 0\nf 1//1/ 1 1\n"), "a face names a point the file does not define");
    // ...which any fault with a line of its own outweighs, however late in the file.
    EXPECT_EQ(Refusal("v 0 0 0\nf 1/1/1/1 1 1\nv 1e12345\n"),
              "line 3: the exponent of 1e12345 has more than four digits");
    // In lines and point lists the parts after a corner's first are not read at all.
    EXPECT_EQ(Read("v 0 0 0\nl 1/1/1/1 1\np 1/x/y/z\n").objects.size(), 1u);
}

TEST(ObjReaderTest, KeywordsAloneStateNothingAndOnlyWholeKeywordsAreStatements) {
    const app::ObjData data = Read("v\nv 1 2 3\nf\no\nvt\np\nl\n");
    ASSERT_EQ(data.objects.size(), 1u);
    EXPECT_EQ(data.objects[0].points.size(), 1u);
    EXPECT_TRUE(data.objects[0].faceEnds.empty());
    EXPECT_EQ(Refusal("v 1 2 3\nvx 1\n"), "line 2: \"vx\" is not an OBJ statement");
    EXPECT_EQ(Refusal(std::string(50, 'q')),
              "line 1: \"" + std::string(40, 'q') + "\" is not an OBJ statement");
    EXPECT_EQ(Refusal("\xEF\xBB\xBF\xEF\xBB\xBFv 1 2 3\n"),
              "line 1: \"\xEF\xBB\xBFv\" is not an OBJ statement");
}

TEST(ObjReaderTest, LooksLikeObjAsksOnlyForKeywordsAndText) {
    EXPECT_TRUE(app::LooksLikeObj("\xEF\xBB\xBF# made elsewhere\r\nv 1 2 3\rf 9 9 9\n  \n"));
    EXPECT_TRUE(app::LooksLikeObj(""));
    EXPECT_TRUE(app::LooksLikeObj("v 1 \\\nnot a statement on its own\n"));
    EXPECT_FALSE(app::LooksLikeObj("{\"scene\": 1}\n"));
    EXPECT_FALSE(app::LooksLikeObj(std::string("v 1 2 3\n\0", 9)));
}

TEST(ObjReaderTest, ThreadsReadingAtOnceGetWhatOneThreadGets) {
    std::string text = "o Grid\n";
    for (int i = 0; i < 3000; ++i)
        text += "v " + std::to_string(i * 0.37) + " 1e-3 -" + std::to_string(i) + "\n";
    for (int i = 3; i <= 3000; ++i) text += "f " + std::to_string(i) + " -2 -3\n";
    const app::ObjData alone = Read(text);
    std::vector<app::ObjData> together(8);
    std::vector<std::thread> threads;
    for (app::ObjData& data : together)
        threads.emplace_back([&] {
            std::string error;
            app::ReadObjText(text, "file", data, error);
        });
    for (std::thread& thread : threads) thread.join();
    for (const app::ObjData& data : together) {
        ASSERT_EQ(data.objects.size(), 1u);
        EXPECT_EQ(Bits(data.objects[0].points), Bits(alone.objects[0].points));
        EXPECT_EQ(data.objects[0].corners, alone.objects[0].corners);
    }
}

}  // namespace

// ---- Reading points only, and in pieces ------------------------------------------------------

// A random text of OBJ statements and faults, with every kind of line end and continuation, so that
// pieces cut anywhere meet each of them at their edges.
std::string RandomObjText(std::mt19937& random) {
    using namespace std::string_view_literals;
    static const std::string_view statements[] = {
        "v 1 2 3",
        "v -1.5 2e3 .5",
        "v 0.000001 -7 1e-3",
        "v 4",
        "vn 0 0 1",
        "vt 0.5 0.25",
        "f 1 2 3",
        "f -1 -2 -3",
        "f 1/1/1 2/2/2 3/3/3",
        "f 1//1 -1//1 2//1",
        "f 9 1 2",
        "l 1 2",
        "p -1",
        "l 3/x",
        "o Name",
        "o  two words ",
        "o",
        "g group",
        "s 1",
        "usemtl m",
        "mtllib a.mtl",
        "# comment \\",
        "#",
        "v 1 \\",
        "f 1 \\",
        "o \\",
        "",
        "f",
        "v",
        "    ",
        "\t",
    };
    // Each refused, wherever it stands.
    static const std::string_view faults[] = {
        "vt 1e99999", "vn 2e12345 0 0", "f 1/1/1/1 2 3", "f 0 1 2", "vx 1", "\\ x", "v 1\0 2"sv,
    };
    static const char* const ends[] = {"\n", "\r\n", "\r", "\\\n", "\\\r\n", " \n", "\n\n"};
    std::string text = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
    if (random() % 4 != 0) text += "v 1 2 3\nv 4 5 6\nv 7 8 9\n";
    const int count = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
        text += random() % 60 == 0 ? faults[random() % std::size(faults)]
                                   : statements[random() % std::size(statements)];
        text += ends[random() % 4 == 0 ? random() % std::size(ends) : 0];
    }
    return text;
}

// The text cut as the read-ahead cuts a file: piece k holds the statements that start from
// k * pieceBytes up to (k + 1) * pieceBytes; each piece read alone, then all joined.
bool ReadInPieces(std::string_view text, std::size_t pieceBytes, app::ObjData& out) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t at = pieceBytes; at < text.size(); at += pieceBytes)
        cuts.push_back(app::StatementStart(text, at));
    cuts.push_back(text.size());
    std::vector<app::ObjPiece> pieces(cuts.size() - 1);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
        app::ReadObjPiece(text.substr(cuts[k], cuts[k + 1] - cuts[k]), k == 0, pieces[k]);
    return app::JoinObjPieces(pieces, "file", out);
}

void ExpectSameObjects(const app::ObjData& got, const app::ObjData& wanted) {
    ASSERT_EQ(got.objects.size(), wanted.objects.size());
    for (std::size_t i = 0; i < got.objects.size(); ++i) {
        EXPECT_EQ(got.objects[i].name, wanted.objects[i].name);
        EXPECT_EQ(got.objects[i].firstPoint, wanted.objects[i].firstPoint);
        EXPECT_EQ(Bits(got.objects[i].points), Bits(wanted.objects[i].points));
    }
}

// Keeping points refuses what keeping everything refuses, with the same reason, and keeps the same
// objects and points; pieces of any size read alone and joined give exactly that, or leave the
// text to a reading from its start when that refuses it.
TEST(ObjReaderTest, PointsAloneAndPiecesReadAloneGiveWhatAWholeReadingGives) {
    std::mt19937 random(20270127);
    int refused = 0, joinedAcrossPieces = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string text = RandomObjText(random);
        SCOPED_TRACE(::testing::PrintToString(text));
        app::ObjData everything, points;
        std::string everythingError, pointsError;
        const bool read = app::ReadObjText(text, "file", everything, everythingError);
        EXPECT_EQ(app::ReadObjText(text, "file", points, pointsError, app::ObjKeep::Points), read);
        EXPECT_EQ(pointsError, everythingError);
        ExpectSameObjects(points, everything);
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{16},
                                             1 + random() % 64, std::size_t{4096}}) {
            SCOPED_TRACE(pieceBytes);
            app::ObjData joined;
            ASSERT_EQ(ReadInPieces(text, pieceBytes, joined), read);
            ExpectSameObjects(joined, points);
            joinedAcrossPieces += read && pieceBytes < text.size();
        }
        refused += !read;
    }
    // Both outcomes, often.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(joinedAcrossPieces, 1000);
}

TEST(ObjReaderTest, StatementsStartAfterLineEndsThatNoBackslashCarriesOn) {
    const std::string_view text = "v 1\nv 2 \\\nv 3 \\\r\nv 4\r\n\nf\\\r";
    struct Case {
        std::size_t from, start;
    } cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 22}, {20, 22}, {22, 22}, {23, 23}, {24, text.size()}};
    for (const Case& c : cases) EXPECT_EQ(app::StatementStart(text, c.from), c.start) << c.from;
}

// A file is read a block at a time, and cut only where statements start: whatever stands at a
// block's edge, the file reads as its whole text does, refusals and their lines included. The frames
// are a few blocks long, whatever size the blocks are.
TEST(ObjReaderTest, AFileReadABlockAtATimeReadsAsItsWholeText) {
    std::string frames = "o Body\r\n";
    for (int i = 0; i < 40000; ++i) {
        // Two of every three line ends carry the statement on, so that most edges fall inside one.
        frames += "v " + std::to_string(i) + ".25 \\\r\n -" + std::to_string(i % 97) + "e-2 \\\n0.5\r\n";
        if (i % 3 == 2) frames += "f -1/1 -2 -3 1\n";
        if (i % 9000 == 0) frames += "o Part" + std::to_string(i) + "\n";
    }
    const std::string zero(1, '\0');
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"statements over every edge", frames},
        {"a statement longer than a block",
         frames + "# " + std::string(3 << 20, 'x') + "\nv 1 2 3\n" + frames},
        {"refused in its last block", frames + frames + "f 1 2 999999\n"},
        {"refused, and a zero byte blocks later", "vx\n" + frames + frames + zero},
    };
    ept_test::TempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = temp.WriteBytes("frames.obj", c.text).string();
        for (const app::ObjKeep keep : {app::ObjKeep::Everything, app::ObjKeep::Points}) {
            app::ObjData whole, blocks;
            std::string wholeError, blocksError;
            const bool read = app::ReadObjText(c.text, "frames", whole, wholeError, keep);
            EXPECT_EQ(app::ReadObj(file, blocks, blocksError, keep), read);
            EXPECT_EQ(blocksError, wholeError);
            ExpectSameObjects(blocks, whole);
            for (std::size_t i = 0; i < whole.objects.size() && i < blocks.objects.size(); ++i)
                EXPECT_EQ(blocks.objects[i].corners, whole.objects[i].corners);
        }
    }
}
