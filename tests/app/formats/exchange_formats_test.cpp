// The PC2 and MDD readers and writers: round trips bit for bit, the written bytes against a decoder
// of the formats written here from plain byte reads, headers that disagree with their files, and
// writes that fail (through the host's faults) without harming the file they were to replace.
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/formats/mdd.h"
#include "app/formats/pc2.h"
#include "tests/support/host_fixture.h"

namespace {

using Frames = std::vector<std::vector<EptPoint>>;

// A memory cap no file of these tests comes near, where the cap is not what is tested.
constexpr uint64_t AmpleCap = uint64_t{1} << 40;

// Floats a careless copy loses: NaN payloads (quiet and signalling, both signs), -0, infinities,
// the smallest subnormal and the largest finite value.
constexpr uint32_t AwkwardBits[] = {0x7FC12345, 0xFFA00001, 0x7F800001, 0x80000000, 0x7F800000,
                                    0xFF800000, 0x00000001, 0x7F7FFFFF, 0x3F800000, 0xC2F6E979};

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
// Values are compared through this: == would call a NaN unequal to itself and -0 equal to 0, so it
// can neither confirm nor refute that a float survived.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Each coordinate takes its bits from AwkwardBits at its own offset from a running counter: point
// 0 gets entries 0, 3 and 7, point 1 gets 1, 4 and 8, point 3 gets 3, 6 and 0. Swapped axes or
// neighbouring points therefore show up as different bits.
Frames AwkwardFrames(int frames, int points) {
    Frames result(frames, std::vector<EptPoint>(points));
    // The counter runs on across frames, so with 7 points the second frame starts at entries 7, 0
    // and 4 and a mix-up of frames shows. With 10 points per frame the table comes round exactly
    // and the frames are all alike.
    uint32_t next = 0;
    for (auto& frame : result) {
        for (EptPoint& p : frame) {
            p = {FromBits(AwkwardBits[next % 10]), FromBits(AwkwardBits[(next + 3) % 10]),
                 FromBits(AwkwardBits[(next + 7) % 10])};
            ++next;
        }
    }
    return result;
}

// The independent decoder: nothing but byte reads in the stated order.
struct Bytes {
    // A reference, not a copy: the string must outlive the decoder.
    const std::string& data;
    // True where the most significant byte comes first, as the tests expect of MDD; false for PC2.
    bool big;
    // Offset of the next unread byte. Tests start it past a part they check otherwise, and compare
    // it with the file size to see whether anything is left over.
    std::size_t at = 0;

    // Reads four bytes and moves on. The bytes 00 00 00 04 give 4 when big is set and 0x04000000
    // when it is not. Reading past the end throws std::out_of_range from at(), so a file that is
    // too short fails the test instead of yielding stray memory.
    uint32_t Next() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            // Where char is signed, a byte of 0x80 or more would be negative and widen to
            // 0xFFFFFF80 and the like, spoiling the other three bytes; hence the cast to unsigned
            // char first.
            const uint32_t byte = static_cast<unsigned char>(data.at(at + i));
            value |= byte << (big ? 8 * (3 - i) : 8 * i);
        }
        at += 4;
        return value;
    }
};

// The same in the other direction, for files made by hand.
std::string Encode(std::initializer_list<uint32_t> values, bool big) {
    std::string bytes;
    for (uint32_t value : values) {
        // The cast keeps the low eight bits of the shifted value. The value 3 becomes 00 00 00 03
        // when big is set and 03 00 00 00 otherwise.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (big ? 8 * (3 - i) : 8 * i)));
    }
    return bytes;
}

// The sizes are asserted before anything is indexed. A failed ASSERT returns from this function
// alone, so the calling test is marked as failed but runs on.
void ExpectSameBits(const Frames& actual, const Frames& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t f = 0; f < expected.size(); ++f) {
        ASSERT_EQ(actual[f].size(), expected[f].size()) << "frame " << f;
        for (std::size_t i = 0; i < expected[f].size(); ++i) {
            EXPECT_EQ(Bits(actual[f][i].x), Bits(expected[f][i].x)) << f << "/" << i;
            EXPECT_EQ(Bits(actual[f][i].y), Bits(expected[f][i].y)) << f << "/" << i;
            EXPECT_EQ(Bits(actual[f][i].z), Bits(expected[f][i].z)) << f << "/" << i;
        }
    }
}

// Files in a folder other than the expected ones: a temporary file left behind would show here.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, and callers compare the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

using ExchangeFormatsTest = HostTest;

TEST_F(ExchangeFormatsTest, Pc2RoundTripsBitForBitAndItsBytesAreTheFormat) {
    // The two header floats are tested as bits too: 0xC0A00000 is -5, and 0x7FC00042 is a NaN with
    // a payload that has to survive the trip.
    app::pc2::Cache cache{FromBits(0xC0A00000), FromBits(0x7FC00042), AwkwardFrames(3, 7)};
    const std::string file = temp.File("walk.pc2").string();
    std::string error, warning;
    ASSERT_TRUE(app::pc2::Write(file, cache, error)) << error;

    const std::string bytes = temp.ReadBytes("walk.pc2");
    // The header is the 12 bytes of the signature and five 4-byte fields, 32 in all; 3 samples of
    // 7 points at 12 bytes each add 252, for 284.
    ASSERT_EQ(bytes.size(), 32u + 3 * 7 * 12);
    // The signature is 11 characters and a zero byte. The length is given because a std::string
    // made from the bare literal would stop at that zero.
    EXPECT_EQ(bytes.substr(0, 12), std::string("POINTCACHE2\0", 12));
    // Starts behind the signature, at the first of the five fields: version, points, start frame,
    // sample rate, samples.
    Bytes decoder{bytes, false, 12};
    EXPECT_EQ(decoder.Next(), 1u);
    EXPECT_EQ(decoder.Next(), 7u);
    EXPECT_EQ(decoder.Next(), 0xC0A00000u);
    EXPECT_EQ(decoder.Next(), 0x7FC00042u);
    EXPECT_EQ(decoder.Next(), 3u);
    // The coordinates follow without gaps, sample by sample and x, y, z within a point. With the
    // size checked above, these 63 reads end exactly at the end of the file.
    for (const auto& sample : cache.samples) {
        for (const EptPoint& p : sample) {
            EXPECT_EQ(decoder.Next(), Bits(p.x));
            EXPECT_EQ(decoder.Next(), Bits(p.y));
            EXPECT_EQ(decoder.Next(), Bits(p.z));
        }
    }

    app::pc2::Cache read;
    ASSERT_TRUE(app::pc2::Read(file, AmpleCap, read, error, warning)) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(Bits(read.startFrame), 0xC0A00000u);
    EXPECT_EQ(Bits(read.sampleRate), 0x7FC00042u);
    ExpectSameBits(read.samples, cache.samples);
    // The written file stands alone: whatever the writer made on the way to it is gone.
    EXPECT_EQ(Listing(temp.Path()), std::vector<std::string>{"walk.pc2"});
}

TEST_F(ExchangeFormatsTest, MddRoundTripsBitForBitAndItsBytesAreTheFormat) {
    // The times get awkward values as well: -0, infinity, and 1/30, which has no exact binary
    // form, so a detour through text or another unit could change its bits.
    app::mdd::Cache cache{{0.0f, FromBits(0x80000000), FromBits(0x7F800000), 1.0f / 30}, AwkwardFrames(4, 5)};
    const std::string file = temp.File("walk.mdd").string();
    std::string error, warning;
    ASSERT_TRUE(app::mdd::Write(file, cache, error)) << error;

    const std::string bytes = temp.ReadBytes("walk.mdd");
    // Two counts make 8 bytes, 4 times make 16, and 4 frames of 5 points at 12 bytes make 240: 264
    // in all.
    ASSERT_EQ(bytes.size(), 8u + 4 * 4 + 4 * 5 * 12);
    // There is no signature to skip, so decoding starts at byte 0 with the frame count and then
    // the point count.
    Bytes decoder{bytes, true};
    EXPECT_EQ(decoder.Next(), 4u);
    EXPECT_EQ(decoder.Next(), 5u);
    // All the times stand together ahead of the first frame's coordinates, not each beside its own
    // frame.
    for (float time : cache.times) EXPECT_EQ(decoder.Next(), Bits(time));
    for (const auto& frame : cache.frames) {
        for (const EptPoint& p : frame) {
            EXPECT_EQ(decoder.Next(), Bits(p.x));
            EXPECT_EQ(decoder.Next(), Bits(p.y));
            EXPECT_EQ(decoder.Next(), Bits(p.z));
        }
    }

    app::mdd::Cache read;
    ASSERT_TRUE(app::mdd::Read(file, AmpleCap, read, error, warning)) << error;
    EXPECT_EQ(warning, "");
    ASSERT_EQ(read.times.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Bits(read.times[i]), Bits(cache.times[i]));
    ExpectSameBits(read.frames, cache.frames);
}

// One row of the header tables: the bytes of a file and what reading it should give. The messages
// are fragments to be found within the reader's text, so the rest of the wording is free to
// change.
struct HeaderCase {
    const char* what;
    std::string bytes;
    const char* error;    // empty: the file reads
    const char* warning;  // for a file that reads
    // The number of frames a successful read gives; rows that expect an error leave it out.
    int frames = 0;
};

// A PC2 file made by hand: the header, then `values` coordinates 0, 1, 2, ...
std::string Pc2Bytes(uint32_t version, uint32_t points, uint32_t samples, std::size_t values) {
    // The counts in the header and the number of values are independent, so a file can announce
    // more or less than it holds. Pc2Bytes(1, 2, 3, 18) is consistent: 32 bytes of header and 72
    // of coordinates, 104 in all.
    std::string bytes =
        std::string("POINTCACHE2\0", 12) + Encode({version, points, 0, 0x3F800000, samples}, false);
    // A value is its own index, so the last coordinate read tells how far the reader got.
    for (std::size_t i = 0; i < values; ++i) bytes += Encode({Bits(float(i))}, false);
    return bytes;
}

// Times and coordinates share one run of values: with 3 frames of 2 points, 0 to 2 are the times
// and 3 to 20 the coordinates, for 8 + 84 = 92 bytes.
std::string MddBytes(uint32_t frames, uint32_t points, std::size_t values) {
    std::string bytes = Encode({frames, points}, true);
    for (std::size_t i = 0; i < values; ++i) bytes += Encode({Bits(float(i))}, true);
    return bytes;
}

TEST_F(ExchangeFormatsTest, Pc2HeadersThatDisagreeWithTheirFile) {
    std::string wrongSignature = Pc2Bytes(1, 1, 1, 3);
    // Index 10 is the last character of the signature, the digit 2, so a reader that compared just
    // the leading letters would accept this file.
    wrongSignature[10] = '3';
    // The consistent file has 104 bytes: two values more leave 8 bytes over, one fewer makes 100.
    // The huge counts announce about 5.5e19 bytes, beyond 64 bits, so a plain product would wrap
    // to some smaller size. The large counts announce 1.2e12 bytes, which is above AmpleCap, yet
    // the expected error is the truncation: the file's own size is held against the header before
    // the cap is blamed.
    const HeaderCase cases[] = {
        {"exact", Pc2Bytes(1, 2, 3, 18), "", "", 3},
        {"longer than announced", Pc2Bytes(1, 2, 3, 20), "", "8 bytes after", 3},
        {"empty", "", "too short for a PC2 header (0 bytes)", ""},
        {"header cut short", Pc2Bytes(1, 2, 3, 0).substr(0, 31), "too short for a PC2 header", ""},
        {"wrong signature", wrongSignature, "not a PC2 file", ""},
        {"version 2", Pc2Bytes(2, 2, 3, 18), "PC2 version 2", ""},
        {"version 0", Pc2Bytes(0, 2, 3, 18), "PC2 version 0", ""},
        {"no points", Pc2Bytes(1, 0, 3, 0), "announces 0 points", ""},
        {"negative points", Pc2Bytes(1, uint32_t(-4), 3, 18), "announces -4 points", ""},
        {"no samples", Pc2Bytes(1, 2, 0, 0), "announces 0 samples", ""},
        {"negative samples", Pc2Bytes(1, 2, uint32_t(-1), 18), "announces -1 samples", ""},
        {"a value short", Pc2Bytes(1, 2, 3, 17),
         "truncated: the header announces 104 bytes, the file has 100", ""},
        {"a byte short", Pc2Bytes(1, 2, 3, 18).substr(0, 103), "truncated", ""},
        {"huge counts", Pc2Bytes(1, 0x7FFFFFFF, 0x7FFFFFFF, 3), "more bytes than any file can hold", ""},
        {"large counts, small file", Pc2Bytes(1, 100000000, 1000, 3), "truncated", ""},
    };
    const std::string file = temp.File("case.pc2").string();
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        ept_test::WriteFileBytes(file, c.bytes);
        app::pc2::Cache read;
        std::string error, warning;
        const bool ok = app::pc2::Read(file, AmpleCap, read, error, warning);
        // The message is a C string, so its first character is zero exactly when the row expects
        // no error.
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // Messages have to stay on a single line.
            EXPECT_EQ(error.find('\n'), std::string::npos);
            // A refused file must not leave samples it managed to read before the refusal.
            EXPECT_TRUE(read.samples.empty());
        } else {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(read.samples.size(), std::size_t(c.frames));
            // With 3 samples of 2 points the last z is value 17. In the longer file too, where
            // values 18 and 19 follow, the surplus must not slip into the cache.
            EXPECT_EQ(Bits(read.samples.back().back().z), Bits(float(3 * 2 * c.frames - 1)));
            if (*c.warning)
                EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
            else
                EXPECT_EQ(warning, "");
        }
    }
}

TEST_F(ExchangeFormatsTest, MddHeadersThatDisagreeWithTheirFile) {
    // Values: the times, then the coordinates; frames of 2 points take 4 + 24 bytes.
    const HeaderCase cases[] = {
        {"exact", MddBytes(3, 2, 3 + 18), "", "", 3},
        {"longer than announced, as with an uncounted frame", MddBytes(3, 2, 3 + 18 + 6), "",
         "24 bytes after", 3},
        {"empty", "", "too short for an MDD header (0 bytes)", ""},
        {"counts cut short", MddBytes(3, 2, 0).substr(0, 7), "too short for an MDD header", ""},
        {"no frames", MddBytes(0, 2, 0), "announces 0 frames", ""},
        {"negative frames", MddBytes(uint32_t(-2), 2, 21), "announces -2 frames", ""},
        {"no points", MddBytes(3, 0, 3), "announces 0 points", ""},
        {"negative points", MddBytes(3, uint32_t(-7), 21), "announces -7 points", ""},
        {"times only", MddBytes(3, 2, 3), "truncated: the header announces 92 bytes, the file has 20", ""},
        {"a frame short", MddBytes(3, 2, 3 + 12), "truncated", ""},
        {"a byte short", MddBytes(3, 2, 3 + 18).substr(0, 91), "truncated", ""},
        {"huge counts", MddBytes(0x7FFFFFFF, 0x7FFFFFFF, 3), "more bytes than any file can hold", ""},
        {"little-endian counts", Encode({3, 2}, false), "truncated", ""},
    };
    // Worked sizes for the rows above: the times alone make 8 + 12 = 20 bytes of the 92 announced,
    // and six extra values leave 24 bytes over. Little-endian counts of 3 and 2 read as 50331648
    // and 33554432, positive numbers, so the file is refused for its size and not for its counts.
    const std::string file = temp.File("case.mdd").string();
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        ept_test::WriteFileBytes(file, c.bytes);
        app::mdd::Cache read;
        std::string error, warning;
        const bool ok = app::mdd::Read(file, AmpleCap, read, error, warning);
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
            EXPECT_TRUE(read.frames.empty());
        } else {
            ASSERT_TRUE(ok) << error;
            ASSERT_EQ(read.frames.size(), std::size_t(c.frames));
            ASSERT_EQ(read.times.size(), std::size_t(c.frames));
            // The times are the first values of the run, so the last of 3 is 2.
            EXPECT_EQ(Bits(read.times.back()), Bits(float(c.frames - 1)));
            // The coordinates begin after the times: with 3 frames of 2 points the last z is value
            // 3 + 18 - 1 = 20. A reader that skipped the times, or read them as coordinates, would
            // be off.
            EXPECT_EQ(Bits(read.frames.back().back().z), Bits(float(c.frames + 3 * 2 * c.frames - 1)));
            if (*c.warning)
                EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
            else
                EXPECT_EQ(warning, "");
        }
    }
}

// Many generated files of both formats: small counts with too few, enough or too many values, and
// counts from all over the 32-bit range. Whatever the header says, a file reads exactly when the
// independent decoder finds every announced value in it, and then gives those values.
TEST_F(ExchangeFormatsTest, GeneratedFilesReadExactlyWhenTheyHoldWhatTheyAnnounce) {
    // The files have at most 32 + 138 * 4 = 584 bytes, so one that holds what it announces stays
    // far below this cap, and the cap cannot cause a refusal that the comparison below does not
    // expect.
    const uint64_t memoryCap = 1 << 20;
    // A fixed seed, so a failure comes back on the next run; the trace of n then names the file.
    std::mt19937 random(20261218);
    auto between = [&](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    for (int n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        const bool big = n % 2 == 1;  // odd: MDD
        // About one count in four comes from the whole 32-bit range, the others from -2 to 6. A -2
        // is stored as 0xFFFFFFFE and has to be read as negative again.
        const uint32_t first = between(0, 3) == 0 ? uint32_t(random()) : uint32_t(between(-2, 6));
        const uint32_t second = between(0, 3) == 0 ? uint32_t(random()) : uint32_t(between(-2, 6));
        // Up to 138 values, while the largest small counts need 108 for PC2 and 114 for MDD, so
        // even those can be met or exceeded.
        const std::size_t values = std::size_t(between(0, 3 * 6 * 7 + 12));
        const std::string bytes = big ? MddBytes(first, second, values) : Pc2Bytes(1, first, second, values);
        const std::string file = temp.File(big ? "gen.mdd" : "gen.pc2").string();
        ept_test::WriteFileBytes(file, bytes);

        // PC2 announces points, then samples; MDD frames, then points.
        const int64_t frames = int32_t(big ? first : second), points = int32_t(big ? second : first);
        const std::size_t header = big ? 8 : 32;
        const bool counted = frames > 0 && points > 0;
        // Values per frame: three per point, and for MDD one time. With negative points this wraps
        // to a huge number, which does no harm because counted is tested first below.
        const std::size_t perFrame = std::size_t(big ? 1 : 0) + 3 * std::size_t(points);
        // Worked out in double because the product of two 31-bit counts and the value size can
        // pass 64 bits. Rounding sets in far above the size of these files. For MDD, 2 frames of 3
        // points need 2 * 10 * 4 + 8 = 88 bytes.
        const bool holds = counted && double(frames) * perFrame * 4 + header <= double(bytes.size());

        std::string error, warning;
        Frames frameValues;
        bool ok;
        if (big) {
            app::mdd::Cache read;
            ok = app::mdd::Read(file, memoryCap, read, error, warning);
            frameValues = read.frames;
        } else {
            app::pc2::Cache read;
            ok = app::pc2::Read(file, memoryCap, read, error, warning);
            frameValues = read.samples;
        }
        ASSERT_EQ(ok, holds) << error;
        if (!ok) continue;
        // For MDD the decoder also steps over the times, which are not compared here: with 2
        // frames it starts at byte 16.
        Bytes decoder{bytes, big, header + (big ? 4 * std::size_t(frames) : 0)};
        ASSERT_EQ(frameValues.size(), std::size_t(frames));
        for (const auto& frame : frameValues) {
            ASSERT_EQ(frame.size(), std::size_t(points));
            for (const EptPoint& p : frame) {
                EXPECT_EQ(Bits(p.x), decoder.Next());
                EXPECT_EQ(Bits(p.y), decoder.Next());
                EXPECT_EQ(Bits(p.z), decoder.Next());
            }
        }
        // After the last announced value the decoder stands where the reader should have stopped,
        // so a warning is due exactly when bytes remain beyond that point.
        EXPECT_EQ(warning.empty(), decoder.at == bytes.size());
    }
}

TEST_F(ExchangeFormatsTest, ReadersRefuseWhatWouldPassTheMemoryCapAndFilesThatAreNone) {
    // Both files hold all they announce, 12032 and 12048 bytes, so nothing but the cap of 10000
    // can be the ground for refusing them.
    ept_test::WriteFileBytes(temp.File("big.pc2"), Pc2Bytes(1, 100, 10, 3000));
    ept_test::WriteFileBytes(temp.File("big.mdd"), MddBytes(10, 100, 10 + 3000));
    const uint64_t memoryCap = 10000;
    std::string error, warning;
    app::pc2::Cache pc2;
    EXPECT_FALSE(app::pc2::Read(temp.File("big.pc2"), memoryCap, pc2, error, warning));
    EXPECT_NE(error.find("more than the memory cap of 10000"), std::string::npos) << error;
    app::mdd::Cache mdd;
    EXPECT_FALSE(app::mdd::Read(temp.File("big.mdd"), memoryCap, mdd, error, warning));
    EXPECT_NE(error.find("more than the memory cap of 10000"), std::string::npos) << error;

    EXPECT_FALSE(app::pc2::Read(temp.File("missing.pc2"), memoryCap, pc2, error, warning));
    EXPECT_NE(error.find("cannot open: No such file"), std::string::npos) << error;
    // The path is the test's folder itself, which exists but is no file to read.
    EXPECT_FALSE(app::mdd::Read(temp.Path().string(), memoryCap, mdd, error, warning));
    EXPECT_EQ(error, "not a regular file");
    // Read with AmpleCap this time: the file is over the small cap, which would otherwise be a
    // second reason to refuse it.
    app::faults::MakeUnreadable(temp.File("big.mdd"));
    EXPECT_FALSE(app::mdd::Read(temp.File("big.mdd"), AmpleCap, mdd, error, warning));
    EXPECT_EQ(error, "cannot open: Permission denied");
}

// Takes its first argument by value and extends that copy, so a case can be put together inside
// the table.
Frames Joined(Frames a, const Frames& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Both writers on one cache, so every case below is tried on both formats.
bool WriteBoth(const std::filesystem::path& folder, const Frames& frames, std::string& pc2Error,
               std::string& mddError) {
    // Both writers run before either result is looked at. Joined by && directly, a failure of the
    // first would skip the second and leave its error unset.
    const bool pc2 = app::pc2::Write(folder / "cache.pc2", {1, 1, frames}, pc2Error);
    const bool mdd =
        app::mdd::Write(folder / "cache.mdd", {std::vector<float>(frames.size()), frames}, mddError);
    // The formats must agree, so when a caller sees false with this check passing, both writes
    // failed.
    EXPECT_EQ(pc2, mdd);
    return pc2 && mdd;
}

TEST_F(ExchangeFormatsTest, WritersRefuseCachesNoReaderWouldTakeAndKeepThePreviousFile) {
    // The fragment is looked for in both formats' messages, so it holds just the words they share.
    const struct {
        const char* what;
        Frames frames;
        const char* error;
    } cases[] = {
        {"nothing", {}, "no "},
        {"frames without points", Frames(2), "no points to write"},
        {"frames of different counts", Joined(AwkwardFrames(1, 3), AwkwardFrames(1, 2)),
         "of 2 points in a cache of 3"},
    };
    temp.WriteBytes("cache.pc2", "previous");
    temp.WriteBytes("cache.mdd", "previous");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pc2Error, mddError;
        EXPECT_FALSE(WriteBoth(temp.Path(), c.frames, pc2Error, mddError));
        EXPECT_NE(pc2Error.find(c.error), std::string::npos) << pc2Error;
        EXPECT_NE(mddError.find(c.error), std::string::npos) << mddError;
        EXPECT_EQ(temp.ReadBytes("cache.pc2"), "previous");
        EXPECT_EQ(temp.ReadBytes("cache.mdd"), "previous");
        EXPECT_EQ(Listing(temp.Path()), (std::vector<std::string>{"cache.mdd", "cache.pc2"}));
    }
    std::string error;
    // Tried on MDD alone, since PC2 has no list of times; WriteBoth cannot produce this case
    // because it makes one time per frame.
    EXPECT_FALSE(app::mdd::Write(temp.File("cache.mdd"), {{0}, AwkwardFrames(2, 1)}, error));
    EXPECT_EQ(error, "1 times for 2 frames");
}

TEST_F(ExchangeFormatsTest, AFailedWriteLeavesThePreviousFileAndNoTemporaryOne) {
    std::string pc2Error, mddError;
    // The folder is missing: nothing can be made beside the target.
    EXPECT_FALSE(WriteBoth(temp.File("missing"), AwkwardFrames(1, 1), pc2Error, mddError));
    EXPECT_NE(pc2Error.find("cannot open for writing: No such file"), std::string::npos) << pc2Error;

    // The target is a folder.
    std::filesystem::path blocked = temp.MakeFolder("blocked");
    // Folders that bear the very names the writers are to replace.
    std::filesystem::create_directories(blocked / "cache.pc2");
    std::filesystem::create_directories(blocked / "cache.mdd");
    EXPECT_FALSE(WriteBoth(blocked, AwkwardFrames(1, 1), pc2Error, mddError));
    EXPECT_EQ(pc2Error, "cannot open for writing: Is a directory");
    EXPECT_EQ(mddError, "cannot open for writing: Is a directory");
    EXPECT_EQ(Listing(blocked), (std::vector<std::string>{"cache.mdd", "cache.pc2"}));

    // An unwritable target, and a disk that fills up partway: the previous files stay as they were.
    temp.WriteBytes("cache.pc2", "previous");
    temp.WriteBytes("cache.mdd", "previous");
    app::faults::MakeUnwritable(temp.File("cache.pc2"));
    app::faults::MakeUnwritable(temp.File("cache.mdd"));
    EXPECT_FALSE(WriteBoth(temp.Path(), AwkwardFrames(1, 1), pc2Error, mddError));
    EXPECT_EQ(pc2Error, "cannot open for writing: Permission denied");
    EXPECT_EQ(mddError, "cannot open for writing: Permission denied");
    // Without this the refused permissions would still be in force and answer in place of the full
    // disk.
    app::faults::Clear();
    // Ten frames of 10 points make 1232 bytes of PC2 and 1248 of MDD, so either file alone passes
    // the limit after part of it has been written.
    app::faults::FillDiskAfter(1000);
    EXPECT_FALSE(WriteBoth(temp.Path(), AwkwardFrames(10, 10), pc2Error, mddError));
    EXPECT_EQ(pc2Error, "cannot write: No space left on device");
    EXPECT_EQ(mddError, "cannot write: No space left on device");
    EXPECT_EQ(temp.ReadBytes("cache.pc2"), "previous");
    EXPECT_EQ(temp.ReadBytes("cache.mdd"), "previous");
    // The folder "blocked" is left from the step above, and "missing" is absent: the failed write
    // did not create it.
    EXPECT_EQ(Listing(temp.Path()), (std::vector<std::string>{"blocked", "cache.mdd", "cache.pc2"}));
}

TEST_F(ExchangeFormatsTest, StreamedSamplesMustMatchTheHeader) {
    const Frames frames = AwkwardFrames(3, 2);
    app::pc2::Writer pc2;
    // Announces 2 points per sample and 3 samples; the loop then adds just two.
    ASSERT_TRUE(pc2.Open(temp.File("short.pc2"), 2, 0, 1, 3));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(pc2.Add(frames[i].data(), 2));
    // A shortage cannot be known while samples are still coming in, so each Add succeeds and
    // Finish has to report it.
    EXPECT_FALSE(pc2.Finish());
    EXPECT_EQ(pc2.Error(), "2 samples of the 3 announced");

    app::mdd::Writer mdd;
    // The header takes its number of frames from the list of times, here two.
    ASSERT_TRUE(mdd.Open(temp.File("long.mdd"), {0, 1}, 2));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(mdd.Add(frames[i].data(), 2));
    EXPECT_FALSE(mdd.Add(frames[2].data(), 2));
    // A refused Add spoils the whole file: Finish fails as well, and the error stays the one from
    // Add.
    EXPECT_FALSE(mdd.Finish());
    EXPECT_EQ(mdd.Error(), "more frames than the header announces");
    // Both writers are still in scope, so it is the failed Finish, not a destructor, that has to
    // have removed their files.
    EXPECT_TRUE(Listing(temp.Path()).empty());
}

}  // namespace
