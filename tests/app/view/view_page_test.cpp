// The page writer of `ept view`: what the page carries (read back out of the written file), what
// it refuses, and that a page is replaced whole or not at all. The browser test
// (tests/browser/view_page_test.py) shows the page itself at work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/formats/base64.h"
#include "app/view/three_js.h"
#include "app/view/view_page.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ReadFileBytes;
using ::testing::HasSubstr;

// Each character adds six bits to value, and a byte is taken off the top as soon as eight are
// waiting. For "Zg==", Z is 25 and g is 32, which makes 1632 in twelve bits; shifted right by the
// four left over, that is 102, the letter f. The spare bits are dropped at the first =. Bits
// already used stay in value, but the mask hides them and later shifts push them out.
std::string DecodeBase64(std::string_view text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0, value = 0;
    for (char c : text) {
        if (c == '=') break;
        value = value << 6 | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(value >> bits & 0xff);
        }
    }
    return bytes;
}

std::string Gunzip(const std::string& packed) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so the checksum
    // and length in the trailer are checked too.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
    // The cast only satisfies the type of next_in; inflate reads its input and does not write to
    // it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string text;
    char buffer[1 << 16];
    int status;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Only the part of the buffer that this round filled is appended; avail_out holds what was
        // left unused.
        text.append(buffer, sizeof buffer - stream.avail_out);
    } while (status == Z_OK);
    inflateEnd(&stream);
    // The loop also ends on damaged or cut-off data, as inflate then returns something other than
    // Z_OK. The fixed sentence makes such a stream differ from the expected bytes instead of
    // passing as a shorter text.
    return status == Z_STREAM_END ? text : std::string("not a whole gzip stream");
}

// The text between `opening` and the next "</script>"; empty when the page has no such element.
std::string Element(const std::string& page, const std::string& opening, std::size_t from = 0) {
    const std::size_t start = page.find(opening, from);
    if (start == std::string::npos) return {};
    const std::size_t body = start + opening.size();
    return page.substr(body, page.find("</script>", body) - body);
}

// Comparing the bytes rather than the floats is what makes the checks exact: a NaN equals itself
// here when its bits agree, and -0 differs from 0, the reverse of what == on floats would say.
template <typename Value>
std::string BytesOf(const std::vector<Value>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(Value));
}

// The frames' values as bytes in memory, unpacked as the page's script does, written apart from the
// packer: gunzip, gather each value's four bytes from the planes (byte b of coordinate c of point p
// at (3 * b + c) * points + p), add the prediction (one frame back plus the change from two back).
std::vector<std::string> Frames(const std::string& page) {
    const std::string opening = "<script type=\"application/octet-stream\" class=\"ept-frame\">";
    std::vector<std::string> frames;
    std::vector<uint32_t> last, before;
    // Searching again from at + 1 finds the next opening tag, so frames are taken in the order
    // they stand in the page. That order matters, because each one is decoded from those before
    // it.
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        const std::string planes = Gunzip(DecodeBase64(Element(page, opening, at)));
        // A value has four bytes and a point three values, so five points unpack from 60 bytes.
        const std::size_t values = planes.size() / 4, points = values / 3;
        // Before the first frame both histories are zero, so its prediction is zero and its
        // differences are the values' own bits.
        if (last.empty()) last.assign(values, 0), before = last;
        std::vector<uint32_t> bits(values);
        for (std::size_t i = 0; i < values; ++i) {
            uint32_t difference = 0;
            // Value i is coordinate i % 3 of point i / 3. With five points there are 15 values;
            // byte 2 of value 7, which is coordinate 1 of point 2, lies at 2 * 15 + 1 * 5 + 2 =
            // 37.
            for (std::size_t b = 0; b < 4; ++b)
                difference |=
                    uint32_t{static_cast<unsigned char>(planes[b * values + (i % 3) * points + i / 3])}
                    << (8 * b);
            // The sum is last + (last - before) + difference, in unsigned integers that wrap, so
            // no pair of bit patterns can overflow into a wrong result. With 100 two frames back,
            // 110 one back and a difference of 3, the value is 123.
            bits[i] = difference + 2 * last[i] - before[i];
        }
        // After the first frame both histories hold that frame, so the second is predicted as
        // unchanged; only from the third on does the change between frames count. This line must
        // come before last is overwritten.
        before = frames.empty() ? bits : last;
        last = bits;
        frames.push_back(BytesOf(bits));
    }
    return frames;
}

// A quad and a triangle over five points, at frames 10, 12 and 14 of a 24-per-second document.
app::ViewAnimation SmallAnimation() {
    // The frames start at 10 and go up by two, so a writer that numbered them 0, 1, 2 would be
    // caught. The tests below rely on these figures: three frames, five points, and faces that use
    // the corners 0 to 4.
    app::ViewAnimation animation;
    animation.title = "wave.json";
    animation.frameRate = 24;
    animation.faces = {{0, 1, 2, 3}, {1, 4, 2}};
    for (int frame = 10; frame <= 14; frame += 2) {
        animation.frameNumbers.push_back(frame);
        animation.frameSeconds.push_back(frame / 24.0);
        const float lift = 0.1f * static_cast<float>(frame);
        // The coordinates run from 1e-7 to -1e9, so a page that rounded them or wrote them as
        // short decimals would not give the same bits back.
        animation.framePoints.push_back(
            {{0, 0, lift}, {1, 0, -lift}, {1, 1, 0.3f}, {0, 1, 1e-7f}, {2, 0.5f, -1e9f}});
    }
    return animation;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // A directory is listed in no particular order; sorting makes the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class ViewPageTest : public HostTest {};

TEST(Base64, EncodesTheStandardVectors) {
    using namespace std::string_view_literals;
    // The sv suffix takes the length from the literal, so the last case keeps its zero byte and
    // has three bytes. As a plain C string it would end after two.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {""sv, ""sv},
        {"f"sv, "Zg=="sv},
        {"fo"sv, "Zm8="sv},
        {"foo"sv, "Zm9v"sv},
        {"foob"sv, "Zm9vYg=="sv},
        {"fooba"sv, "Zm9vYmE="sv},
        {"foobar"sv, "Zm9vYmFy"sv},
        {"\xff\xfe\0"sv, "//4A"sv},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(app::Base64(bytes), text) << text;
}

TEST_F(ViewPageTest, CarriesFacesFramesAndTimesAsTheyWereGiven) {
    const app::ViewAnimation animation = SmallAnimation();
    const std::string target = temp.File("wave.html");
    std::string error;
    ASSERT_TRUE(app::WriteViewPage(target, animation, error)) << error;
    const std::string page = ReadFileBytes(target);

    // The whole element is compared, so the order of the keys and the way numbers are written are
    // fixed as well. Times need enough digits to give the same double again: 10 / 24 is written
    // 0.4166666666666667.
    EXPECT_EQ(Element(page, "<script type=\"application/json\" id=\"ept-info\">"),
              "{\"title\":\"wave.json\",\"frameRate\":24,\"pointCount\":5,\"frameNumbers\":[10,12,14],"
              "\"frameSeconds\":[0.4166666666666667,0.5,0.5833333333333334],\"three\":\"" +
                  std::string(app::three_js::Version) + "\"}");
    // The faces travel as two lists, the number of corners of each face and all corners in one
    // row. The sizes 4 and 3 cut the seven corners into the quad and the triangle.
    EXPECT_EQ(DecodeBase64(Element(page, "<script type=\"application/octet-stream\" id=\"ept-face-sizes\">")),
              BytesOf(std::vector<int32_t>{4, 3}));
    EXPECT_EQ(DecodeBase64(Element(page, "<script type=\"application/octet-stream\" id=\"ept-corners\">")),
              BytesOf(std::vector<int32_t>{0, 1, 2, 3, 1, 4, 2}));
    const std::vector<std::string> frames = Frames(page);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], BytesOf(animation.framePoints[i])) << "frame " << animation.frameNumbers[i];
    EXPECT_THAT(page, HasSubstr("<title>wave.json</title>"));
    // No marker that begins with @EPT_ may be left in a finished page.
    EXPECT_THAT(page, Not(HasSubstr("@EPT_")));
}

// The packing predicts each value from the frames before it in 32-bit integers: whatever the values
// do from frame to frame (NaN payloads, signed zeros, infinities, subnormals, jumps across the whole
// range, a point still while others move), every bit comes back, and frames that move smoothly pack
// small.
TEST_F(ViewPageTest, FramesComeBackBitForBitAndSmoothMotionPacksSmall) {
    // Builds a float from its exact bits, the only way to name a NaN with a given payload.
    const auto f = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    const float inf = std::numeric_limits<float>::infinity();
    app::ViewAnimation animation = SmallAnimation();
    // These frames have only three points, while the faces of the small animation name points up
    // to 4, which the writer refuses.
    animation.faces.clear();
    // Three frames are the fewest that go through every form of the prediction: from zero, from
    // one frame back, and from the change between two.
    animation.framePoints = {
        {{-0.0f, 0.0f, inf}, {-inf, f(0x7FC00001), f(0xFFBADBAD)}, {f(0x7F800001), f(1), f(0x807FFFFF)}},
        {{0.0f, -0.0f, -inf}, {inf, f(0x7FC00002), f(0x00000000)}, {f(0xFFFFFFFF), f(0x80000001), 1e30f}},
        {{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 1.0f / 3},
         {inf, f(0x7FC00002), 0.0f},
         {f(0x7F800001), f(1), f(0x807FFFFF)}},
    };
    const std::string target = temp.File("bits.html");
    std::string error;
    ASSERT_TRUE(app::WriteViewPage(target, animation, error)) << error;
    const std::vector<std::string> frames = Frames(ReadFileBytes(target));
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], BytesOf(animation.framePoints[i])) << i;

    // 20,000 points on a slowly turning wave: the frames' base64 is under 40% of the floats'.
    constexpr int Points = 20000, FrameCount = 12;
    app::ViewAnimation wave;
    wave.title = "wave";
    for (int frame = 0; frame < FrameCount; ++frame) {
        std::vector<EptPoint> points;
        for (int i = 0; i < Points; ++i) {
            // The points form a grid of 200 columns and 100 rows, with u and v each running from 0
            // to 1. The division i / 200 is done in integers first and gives the row: point 399
            // has u = 199 / 199 = 1 and v = 1 / 99.
            const double u = i % 200 / 199.0, v = i / 200 / 99.0, phase = 0.1 * frame;
            // Only z depends on the frame. From the second frame on, x and y are predicted exactly
            // and their differences are all zero.
            points.push_back({static_cast<float>(u), static_cast<float>(v),
                              static_cast<float>(0.2 * u * std::sin(6 * u - phase + v))});
        }
        wave.frameNumbers.push_back(frame);
        wave.frameSeconds.push_back(frame / 30.0);
        wave.framePoints.push_back(std::move(points));
    }
    ASSERT_TRUE(app::WriteViewPage(temp.File("wave.html"), wave, error)) << error;
    const std::string page = ReadFileBytes(temp.File("wave.html"));
    const std::vector<std::string> unpacked = Frames(page);
    ASSERT_EQ(unpacked.size(), std::size_t{FrameCount});
    std::size_t packedText = 0;
    const std::string opening = "<script type=\"application/octet-stream\" class=\"ept-frame\">";
    // This adds up the length of the base64 text as it stands in the page, since that is the size
    // the limit below is about.
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1))
        packedText += Element(page, opening, at).size();
    for (int i = 0; i < FrameCount; ++i) ASSERT_EQ(unpacked[i], BytesOf(wave.framePoints[i])) << i;
    // A point has 12 bytes and base64 makes 4 characters of 3 bytes. The 12 frames of 20,000
    // points are 2,880,000 bytes, or 3,840,000 characters unpacked, so the limit is 1,536,000.
    EXPECT_LT(packedText, 0.4 * (4.0 / 3) * 12 * Points * FrameCount);
}

// Frames are packed on threads and come back in order: the page is the same file whether the
// writer's own thread packs every frame or several threads share them. The frames mix planes that
// deflate and planes of noise that are stored, and more frames than the threads have slots for.
TEST_F(ViewPageTest, ThePageIsTheSameHoweverManyThreadsPackIt) {
    constexpr int Points = 3000, FrameCount = 20;
    app::ViewAnimation animation;
    animation.title = "noise";
    uint32_t seed = 18;
    for (int frame = 0; frame < FrameCount; ++frame) {
        std::vector<EptPoint> points;
        for (int i = 0; i < Points; ++i) {
            // A plain generator with a fixed start, wrapping at 32 bits, gives the same noise on
            // every run.
            seed = seed * 1664525u + 1013904223u;
            // The 23 random bits fill the mantissa under a fixed exponent, so z lies from 1 up to
            // but not including 2 and is never a NaN. Its low bytes are noise, while x stays still
            // from frame to frame and y is the same for all points of a frame.
            points.push_back({static_cast<float>(i), 0.01f * static_cast<float>(frame),
                              std::bit_cast<float>(0x3F800000u | (seed >> 9))});
        }
        animation.frameNumbers.push_back(frame);
        animation.frameSeconds.push_back(frame / 30.0);
        animation.framePoints.push_back(std::move(points));
    }
    std::string first;
    // The run with 0 threads must come first: there the writer's own thread packs every frame, and
    // its page is what the others are compared with.
    for (std::size_t threads : {0, 1, 3}) {
        SCOPED_TRACE(threads);
        const std::string target = temp.File("noise" + std::to_string(threads) + ".html");
        app::ViewPageWriter writer(threads);
        // The calls go in this order: Open with the title, rate, faces and point count, then
        // AddFrame for each frame in turn, then Finish. The file is read only after Finish has
        // succeeded.
        ASSERT_TRUE(writer.Open(target, animation.title, 30, {}, Points)) << writer.Error();
        for (int frame = 0; frame < FrameCount; ++frame)
            ASSERT_TRUE(writer.AddFrame(frame, frame / 30.0, animation.framePoints[frame])) << writer.Error();
        ASSERT_TRUE(writer.Finish()) << writer.Error();
        const std::string page = ReadFileBytes(target);
        // Only the first page is unpacked and checked against the input. The later ones must equal
        // it byte for byte, so they carry the same frames.
        if (first.empty()) {
            first = page;
            const std::vector<std::string> frames = Frames(page);
            ASSERT_EQ(frames.size(), std::size_t{FrameCount});
            for (int i = 0; i < FrameCount; ++i) EXPECT_EQ(frames[i], BytesOf(animation.framePoints[i])) << i;
        }
        // Comparing inside EXPECT_TRUE keeps a failure to one sentence; EXPECT_EQ would print both
        // pages.
        EXPECT_TRUE(page == first) << "the page differs from the one packed on the writer's thread";
    }
}

TEST_F(ViewPageTest, CarriesThreeJsAsTheNpmPackageHasIt) {
    // The expected texts are read from the installed npm package, so web/node_modules must be
    // there for this test to pass.
    const std::filesystem::path package = std::filesystem::path(EPT_SOURCE_DIR) / "web/node_modules/three";
    std::string module = ReadFileBytes(package / "build/three.module.js");
    // The page carries its modules under names such as three/core, so the relative import has to
    // be rewritten before the texts can match. Each search starts again at the front; the loop
    // ends because the replacement does not contain the text searched for.
    for (std::size_t at; (at = module.find("from './three.core.js'")) != std::string::npos;)
        module.replace(at, std::strlen("from './three.core.js'"), "from 'three/core'");
    const std::pair<std::string, std::string> modules[] = {
        {"three/core", ReadFileBytes(package / "build/three.core.js")},
        {"three", module},
        {"three/addons/controls/OrbitControls.js",
         ReadFileBytes(package / "examples/jsm/controls/OrbitControls.js")},
    };

    const std::string target = temp.File("wave.html");
    std::string error;
    ASSERT_TRUE(app::WriteViewPage(target, SmallAnimation(), error)) << error;
    const std::string page = ReadFileBytes(target);
    for (const auto& [specifier, text] : modules) {
        // The specifier is part of the opening tag searched for, so a module stored under another
        // name comes back empty and fails the comparison.
        const std::string packed = DecodeBase64(
            Element(page, "<script type=\"application/octet-stream\" class=\"ept-module\" data-specifier=\"" +
                              specifier + "\">"));
        EXPECT_EQ(Gunzip(packed), text) << specifier;
    }
}

TEST_F(ViewPageTest, TitleCannotBreakOutOfThePage) {
    app::ViewAnimation animation = SmallAnimation();
    // The title holds what could end the script element, open a tag or break a quoted string: a
    // closing tag, quotes, an ampersand, a backslash and a line break.
    animation.title = "a</script><b x=\"1\">&\\ \n";
    const std::string target = temp.File("title.html");
    std::string error;
    ASSERT_TRUE(app::WriteViewPage(target, animation, error)) << error;
    const std::string page = ReadFileBytes(target);
    // In the title element the HTML characters become entities, while the backslash and the line
    // break mean nothing special there and stay.
    EXPECT_THAT(page, HasSubstr("<title>a&lt;/script&gt;&lt;b x=&quot;1&quot;&gt;&amp;\\ \n</title>"));
    EXPECT_THAT(
        page,
        HasSubstr("{\"title\":\"a\\u003c/script\\u003e\\u003cb x=\\\"1\\\"\\u003e\\u0026\\\\ \\u000a\""));
    EXPECT_THAT(page, Not(HasSubstr("<b x=")));
}

TEST_F(ViewPageTest, RefusesAnimationsThatDoNotHoldTogether) {
    struct Case {
        const char* what;
        void (*spoil)(app::ViewAnimation&);
        const char* error;
    };
    // Each function spoils one thing in a sound animation, and the messages follow from its
    // figures. Frames are named by their number, not their index, so index 2 is frame 14. Faces
    // and points count from 0, so with five points the corner 5 is the first that is out of range.
    // Frame numbers must rise strictly: a second 10 is refused.
    const Case cases[] = {
        {"no frames",
         [](app::ViewAnimation& a) { a.framePoints.clear(), a.frameNumbers.clear(), a.frameSeconds.clear(); },
         "no frames to show"},
        {"a time short", [](app::ViewAnimation& a) { a.frameSeconds.pop_back(); },
         "3 frames of points, but 3 frame numbers and 2 times"},
        {"a frame short of a point", [](app::ViewAnimation& a) { a.framePoints[2].pop_back(); },
         "frame 14 has 4 points, the first frame 5"},
        {"a face past the points", [](app::ViewAnimation& a) { a.faces[1][1] = 5; },
         "face 1 names point 5 of 5"},
        {"a negative corner", [](app::ViewAnimation& a) { a.faces[0][0] = -1; },
         "face 0 names point -1 of 5"},
        {"frames out of order", [](app::ViewAnimation& a) { a.frameNumbers[1] = 10; },
         "frame 10 comes after frame 10"},
        {"time running back", [](app::ViewAnimation& a) { a.frameSeconds[2] = 0; },
         "frame 14 is timed before the frame ahead of it"},
        {"no finite time", [](app::ViewAnimation& a) { a.frameSeconds[0] = NAN; },
         "frame 10 has no finite time"},
        {"no frame rate", [](app::ViewAnimation& a) { a.frameRate = 0; },
         "the frame rate is not a positive number"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so the damage of one does not reach the next.
        app::ViewAnimation animation = SmallAnimation();
        c.spoil(animation);
        std::string error;
        EXPECT_FALSE(app::WriteViewPage(temp.File("bad.html"), animation, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // After all the refusals the folder is empty: neither a page nor a partly written file may
    // stay behind.
    EXPECT_TRUE(FolderNames(temp.Path()).empty());
}

TEST_F(ViewPageTest, ReplacesAPageWholeOrNotAtAll) {
    const std::string target = temp.WriteBytes("out/wave.html", "the old page").string();
    std::string error;

    app::faults::FillDiskAfter(100000);  // the disk fills inside three.js, half a megabyte in
    EXPECT_FALSE(app::WriteViewPage(target, SmallAnimation(), error));
    EXPECT_EQ(error, "cannot write the page: No space left on device");
    EXPECT_EQ(ReadFileBytes(target), "the old page");
    // The old page must be the only entry, which shows that the failed write also removed whatever
    // it had begun.
    EXPECT_EQ(FolderNames(temp.File("out")), std::vector<std::string>{"wave.html"});

    // Faults stay set until they are cleared, so the full disk has to go before the next failure
    // can be seen alone.
    app::faults::Clear();
    app::faults::MakeUnwritable(temp.File("out").string());
    EXPECT_FALSE(app::WriteViewPage(target, SmallAnimation(), error));
    EXPECT_EQ(error, "cannot write the page: Permission denied");
    EXPECT_EQ(ReadFileBytes(target), "the old page");

    app::faults::Clear();
    // The umask belongs to the whole process. It is set to a known value for this write and put
    // back straight after, so that files made by later tests are not affected.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(app::WriteViewPage(target, SmallAnimation(), error)) << error;
    ::umask(mask);
    EXPECT_THAT(ReadFileBytes(target), HasSubstr("<title>wave.json</title>"));
    EXPECT_EQ(FolderNames(temp.File("out")), std::vector<std::string>{"wave.html"});
    // The mask leaves just the read, write and execute bits. A page left readable by its owner
    // alone, such as 0600, would fail here.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
}

TEST_F(ViewPageTest, FailsWithoutLeavingAnythingWhereNoPageCanGo) {
    std::string error;
    // The folder inside makes the target a directory that is not empty, which cannot simply be
    // replaced by a file.
    temp.MakeFolder("taken.html/inside");
    EXPECT_FALSE(app::WriteViewPage(temp.File("taken.html"), SmallAnimation(), error));
    EXPECT_EQ(error, "cannot write the page: Is a directory");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"taken.html"});

    // A missing parent folder is an error and is not created, as the listing below confirms.
    EXPECT_FALSE(app::WriteViewPage(temp.File("missing/wave.html"), SmallAnimation(), error));
    EXPECT_EQ(error, "cannot write the page: No such file or directory");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"taken.html"});
}

TEST_F(ViewPageTest, KeepsThePermissionsOfThePageItReplacesAndFollowsLinks) {
    const std::filesystem::path page = temp.WriteBytes("pages/wave.html", "the old page");
    // This mode differs from the 0644 expected of the page in the test above, so a page given that
    // mode instead of keeping its own would be noticed.
    std::filesystem::permissions(page, std::filesystem::perms(0640));
    std::filesystem::create_symlink(page, temp.File("latest.html"));
    std::string error;
    ASSERT_TRUE(app::WriteViewPage(temp.File("latest.html"), SmallAnimation(), error)) << error;
    // The link must still be a link and the new text must be in the file it points to. Replacing
    // the path as given would turn the link into a file and leave the old page in pages/ as it
    // was.
    EXPECT_TRUE(std::filesystem::is_symlink(temp.File("latest.html")));
    EXPECT_THAT(ReadFileBytes(page), HasSubstr("<title>wave.json</title>"));
    EXPECT_EQ(std::filesystem::status(page).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}

}  // namespace
