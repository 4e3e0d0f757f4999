// ept import from the outside: PC2 and MDD caches through the built program and the built module's
// export command, the point files read back with a decoder of their own, their names and numbers,
// the order the module's track filler gives them (through ept check), the warnings for timing the
// files cannot keep, and the caches refused before anything is written. A failed write needs the
// host's faults, so that case runs the import job in process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/files/faults.h"
#include "app/jobs/import_job.h"
#include "app/words/import_words.h"
#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/module_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using Samples = std::vector<std::vector<uint32_t>>;  // per sample: x y z bits per point

using Outcome = ept_test::EptOutcome;
using ept_test::Entries;

void Put(std::string& bytes, uint32_t value, bool big) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (big ? 8 * (3 - i) : 8 * i)));
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

std::string Pc2Bytes(int32_t points, float start, float rate, int32_t announced, const Samples& samples) {
    std::string bytes("POINTCACHE2", 12);
    for (uint32_t value :
         {1u, static_cast<uint32_t>(points), Bits(start), Bits(rate), static_cast<uint32_t>(announced)})
        Put(bytes, value, false);
    for (const auto& sample : samples)
        for (uint32_t value : sample) Put(bytes, value, false);
    return bytes;
}

std::string MddBytes(int32_t announced, int32_t points, const std::vector<float>& times,
                     const Samples& frames) {
    std::string bytes;
    Put(bytes, static_cast<uint32_t>(announced), true);
    Put(bytes, static_cast<uint32_t>(points), true);
    for (float time : times) Put(bytes, Bits(time), true);
    for (const auto& frame : frames)
        for (uint32_t value : frame) Put(bytes, value, true);
    return bytes;
}

// Floats a careless copy changes (NaN payloads, -0, infinities, a subnormal), spread over samples.
Samples AwkwardSamples(int count, int points) {
    constexpr uint32_t Awkward[] = {0x7FC12345, 0xFFA00001, 0x80000000, 0x7F800000, 0xFF800000, 0x00000001,
                                    0x7F7FFFFF, 0x3F800000, 0xC2F6E979, 0x40490FDB, 0x3DCCCCCD};
    Samples samples(count);
    uint32_t next = 0;
    for (auto& sample : samples)
        for (int i = 0; i < 3 * points; ++i) sample.push_back(Awkward[next++ % std::size(Awkward)]);
    return samples;
}

// A point file as its format has it: a little-endian count, then x y z per point; nothing after.
std::vector<uint32_t> DecodePointFile(const std::string& bytes) {
    auto at = [&](std::size_t i) {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b) value |= uint32_t{static_cast<unsigned char>(bytes.at(i + b))} << (8 * b);
        return value;
    };
    const uint32_t count = at(0);
    EXPECT_EQ(bytes.size(), 4 + 12 * std::size_t{count});
    std::vector<uint32_t> values;
    for (std::size_t i = 4; i + 4 <= bytes.size(); i += 4) values.push_back(at(i));
    return values;
}

std::vector<std::string> NumberedNames(const std::string& name, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(app::jobs::ImportedFileName(name, i));
    return names;
}

class EptImportTest : public ::testing::Test {
protected:
    Outcome Run(const std::string& arguments) { return ept_test::RunEpt(arguments, temp); }

    std::string Quoted(const std::string& name) { return "'" + temp.File(name).string() + "'"; }

    // Every point file of folder holds the sample of its number, bit for bit, and nothing else is there.
    void ExpectSamplesIn(const std::string& folder, const std::string& name, const Samples& samples) {
        EXPECT_EQ(Entries(temp.File(folder)), NumberedNames(name, static_cast<int>(samples.size())));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::string file = folder + "/" + app::jobs::ImportedFileName(name, i);
            EXPECT_EQ(DecodePointFile(temp.ReadBytes(file)), samples[i]) << file;
        }
    }

    ept_test::TempDir temp;
};

TEST_F(EptImportTest, Pc2AndMddSamplesBecomeNumberedPointFilesBitForBitInTheFillersOrder) {
    const Samples samples = AwkwardSamples(12, 5);
    temp.WriteBytes("walk.pc2", Pc2Bytes(5, 0.0f, 1.0f, 12, samples));
    std::vector<float> times;
    for (int i = 0; i < 12; ++i) times.push_back(static_cast<float>(i) / 30.0f);
    temp.WriteBytes("run.v2.mdd", MddBytes(12, 5, times, samples));

    struct Case {
        const char* cache;
        const char* folder;
        const char* name;
    };
    for (const Case& c : {Case{"walk.pc2", "pc2/new/folder", "walk"}, Case{"run.v2.mdd", "mdd", "run.v2"}}) {
        SCOPED_TRACE(c.cache);
        const Outcome outcome = Run("import " + Quoted(c.cache) + " " + Quoted(c.folder));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const std::string rate = std::string(c.name) == "run.v2"
                                     ? temp.File(c.cache).string() +
                                           ": its times are one frame apart at 30 frames a second: fill "
                                           "with --fps 30\n"
                                     : "";
        EXPECT_EQ(outcome.out,
                  "12 samples, 12 point files written in " + temp.File(c.folder).string() + "\n" + rate);
        ExpectSamplesIn(c.folder, c.name, samples);

        // The module's own filler plays them in sample order, one frame each from frame 0 (the
        // check's exit tells of the NaN and infinite coordinates, which are meant here).
        const Outcome check = Run("check --json " + Quoted(c.folder));
        const nlohmann::json report = nlohmann::json::parse(check.out);
        ASSERT_EQ(report["files"].size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(report["files"][i]["name"], app::jobs::ImportedFileName(c.name, i));
            EXPECT_EQ(report["files"][i]["frame"], i);
        }
    }
}

// Floats a careless copy or a text format changes: -0, subnormals of both signs, the smallest normal,
// the largest float, values with no short decimal. Playback at a key's frame blends it with the
// next key at weight 0, adding 0 x the next coordinate: -0 stays -0 only when that coordinate is
// negative too (-0 + 0 is +0), and a NaN or infinity in the next key makes the sum NaN. So every -0
// here is followed by a negative, and NaN and infinities are left out (they come back as they went
// in only in the last sample).
Samples PlayableOddSamples(int count, int points) {
    constexpr uint32_t Odd[] = {0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x7F7FFFFF,
                                0x3DCCCCCD, 0xC2F6E979, 0x00400000, 0x40490FDB, 0xFF7FFFFF};
    constexpr uint32_t NegativeSubnormal = 0x80000001;
    Samples samples(count);
    for (int s = 0; s < count; ++s)
        for (int i = 0; i < 3 * points; ++i) {
            const bool afterMinusZero = s > 0 && samples[s - 1][i] == 0x80000000;
            samples[s].push_back(afterMinusZero ? NegativeSubnormal : Odd[(7 * s + i) % std::size(Odd)]);
        }
    return samples;
}

// A PC2 or MDD file as the format has it, the samples' bits only: PC2 little-endian after its
// 32-byte header, MDD big-endian after its counts and one time per frame.
Samples DecodeCache(const std::string& bytes, bool mdd) {
    auto at = [&](std::size_t i) {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value |= uint32_t{static_cast<unsigned char>(bytes.at(i + b))} << (mdd ? 8 * (3 - b) : 8 * b);
        return value;
    };
    const uint32_t points = mdd ? at(4) : at(16);
    const uint32_t count = mdd ? at(0) : at(28);
    const std::size_t first = mdd ? 8 + 4 * std::size_t{count} : 32;
    EXPECT_EQ(bytes.size(), first + 12 * std::size_t{points} * count);
    Samples samples(count);
    for (uint32_t s = 0; s < count; ++s)
        for (uint32_t i = 0; i < 3 * points; ++i) samples[s].push_back(at(first + 4 * (3 * points * s + i)));
    return samples;
}

// Another package's cache, imported into point files, filled onto a mesh of its point count and
// played back into the same format, comes back bit for bit.
TEST_F(EptImportTest, Pc2AndMddPlayBackBitForBitAfterImportAndFill) {
    constexpr int Points = 4;
    const Samples samples = PlayableOddSamples(6, Points);
    temp.WriteBytes("walk.pc2", Pc2Bytes(Points, 0.0f, 1.0f, 6, samples));
    std::vector<float> times;
    for (int i = 0; i < 6; ++i) times.push_back(static_cast<float>(i) / 30.0f);
    temp.WriteBytes("walk.mdd", MddBytes(6, Points, times, samples));
    temp.WriteBytes("square.obj", ept_test::SquareObj("Square"));

    for (const char* format : {"pc2", "mdd"}) {
        SCOPED_TRACE(format);
        const std::string cache = std::string("walk.") + format;
        const std::string points = std::string("points_") + format;
        const std::string scene = std::string("square_") + format + ".eptscene";
        const std::string played = std::string("played_") + format;
        for (const std::string& arguments :
             {"import " + Quoted(cache) + " " + Quoted(points),
              "fill " + Quoted("square.obj") + " " + Quoted(points) + " -o " + Quoted(scene),
              "play " + Quoted(scene) + " --format " + format + " --out " + Quoted(played)}) {
            const Outcome outcome = Run(arguments);
            ASSERT_EQ(outcome.exitCode, 0) << arguments << "\n" << outcome.err;
            EXPECT_EQ(outcome.err, "") << arguments;
        }
        const std::string bytes = temp.ReadBytes(played + "/Square." + format);
        EXPECT_EQ(DecodeCache(bytes, std::string(format) == "mdd"), samples);
    }
}

TEST_F(EptImportTest, TheNameIsMadeSafeAndNeverLeavesTheFolder) {
    const Samples samples = AwkwardSamples(2, 1);
    temp.WriteBytes("c.pc2", Pc2Bytes(1, 0.0f, 1.0f, 2, samples));
    struct Case {
        const char* argument;
        const char* files;  // the name the files take
    };
    const Case cases[] = {
        {"--name 'a/b:c\\d'", "a_b_c_d"},
        {"--name '../up'", ".._up"},
        {"--name ''", "unnamed"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string folder = "named" + std::to_string(run++);
        const Outcome outcome = Run("import " + Quoted("c.pc2") + " " + Quoted(folder) + " " + c.argument);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        ExpectSamplesIn(folder, c.files, samples);
    }
    EXPECT_EQ(Entries(temp.File("")),
              (std::vector<std::string>{"c.pc2", "ept.err", "ept.out", "named0", "named1", "named2"}));
}

// An earlier import of more samples leaves files the filler would play after these: told, kept.
TEST_F(EptImportTest, OtherPointFilesOfTheFolderAreToldAndKept) {
    temp.WriteBytes("long.pc2", Pc2Bytes(1, 0, 1, 5, AwkwardSamples(5, 1)));
    const Samples shorter = AwkwardSamples(2, 1);
    temp.WriteBytes("short.pc2", Pc2Bytes(1, 0, 1, 2, shorter));
    ASSERT_EQ(Run("import " + Quoted("long.pc2") + " " + Quoted("walk") + " --name walk").exitCode, 0);
    temp.WriteBytes("walk/notes.txt", "not a point file");

    const Outcome outcome = Run("import " + Quoted("short.pc2") + " " + Quoted("walk") + " --name walk");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err,
              "ept: " + temp.File("walk").string() +
                  ": also holds 3 other point files (walk_0002.ept, ...), which the track filler "
                  "plays with these\n");
    EXPECT_EQ(Entries(temp.File("walk")).size(), 6u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(DecodePointFile(temp.ReadBytes("walk/" + app::jobs::ImportedFileName("walk", i))),
                  shorter[i]);
}

TEST_F(EptImportTest, NumbersHaveFourDigitsAndMoreWhenTheyNeedThem) {
    using app::jobs::ImportedFileName;
    EXPECT_EQ(ImportedFileName("walk", 0), "walk_0000.ept");
    EXPECT_EQ(ImportedFileName("walk", 42), "walk_0042.ept");
    EXPECT_EQ(ImportedFileName("walk", 9999), "walk_9999.ept");
    EXPECT_EQ(ImportedFileName("walk", 10000), "walk_10000.ept");
    EXPECT_EQ(ImportedFileName("take_2", 123456), "take_2_123456.ept");
}

// The point files play one frame apart from frame 0: the options that keep a cache's own timing are
// told with the report, on standard output; timing no option keeps is a warning.
TEST_F(EptImportTest, TimingIsToldWithTheOptionsThatKeepIt) {
    const Samples samples = AwkwardSamples(3, 2);
    auto mddTimes = [](float a, float b, float c) { return std::vector<float>{a, b, c}; };
    const std::string keep = ": the point files play from frame 0; ept play --start-frame ";
    struct Case {
        const char* what;
        std::string bytes;
        const char* suffix;
        std::string options;
        std::vector<std::string> hints;  // after the summary, each after "<cache>: "
        std::string warning;             // "" for none
    };
    const Case cases[] = {
        {"PC2 from frame 0, a sample a frame", Pc2Bytes(2, 0.0f, 1.0f, 3, samples), "pc2", "", {}, ""},
        {"PC2 from frame 10",
         Pc2Bytes(2, 10.0f, 1.0f, 3, samples),
         "pc2",
         "",
         {"start frame 10" + keep + "10 writes them back from there"},
         ""},
        {"PC2 two samples a frame",
         Pc2Bytes(2, 0.0f, 0.5f, 3, samples),
         "pc2",
         "",
         {"sample rate 0.5 (frames per sample): at 30 frames a second its samples come 60 a second: fill "
          "with --fps 60"},
         ""},
        {"PC2 from frame 1, two samples a frame at 24",
         Pc2Bytes(2, 1.0f, 0.5f, 3, samples),
         "pc2",
         "--fps 24",
         {"start frame 1 (frame 2 at 48 frames a second)" + keep + "2 writes them back from there",
          "sample rate 0.5 (frames per sample): at 24 frames a second its samples come 48 a second: fill "
          "with --fps 48"},
         ""},
        {"PC2 at a rate no whole --fps keeps",
         Pc2Bytes(2, 0.0f, 0.7f, 3, samples),
         "pc2",
         "",
         {},
         "sample rate 0.7 (frames per sample): at 30 frames a second its samples come 42.8571 a second, no "
         "whole frame rate; their timing is lost: the point files play one frame apart"},
        {"MDD one frame apart at 30",
         MddBytes(3, 2, mddTimes(0, 1 / 30.0f, 2 / 30.0f), samples),
         "mdd",
         "",
         {"its times are one frame apart at 30 frames a second: fill with --fps 30"},
         ""},
        {"MDD one frame apart from frame 1",
         MddBytes(3, 2, mddTimes(1 / 30.0f, 2 / 30.0f, 0.1f), samples),
         "mdd",
         "",
         {"its times are one frame apart at 30 frames a second: fill with --fps 30",
          "its first time, 0.0333333 seconds, is frame 1 at 30 frames a second" + keep +
              "1 writes them back from there"},
         ""},
        {"MDD at 24 frames a second",
         MddBytes(3, 2, mddTimes(0, 1 / 24.0f, 2 / 24.0f), samples),
         "mdd",
         "",
         {"its times are one frame apart at 24 frames a second: fill with --fps 24"},
         ""},
        {"MDD at 24 frames a second, told 30",
         MddBytes(3, 2, mddTimes(0, 1 / 24.0f, 2 / 24.0f), samples),
         "mdd",
         "--fps 30",
         {"its times are one frame apart at 24 frames a second: fill with --fps 24"},
         "its times are not one frame apart at 30 frames a second (frame 1 comes 1.25 frames after frame "
         "0); they are lost: the point files play one frame apart from frame 0"},
        {"MDD with a pause",
         MddBytes(3, 2, mddTimes(0, 1 / 30.0f, 3 / 30.0f), samples),
         "mdd",
         "",
         {},
         "its times are not one frame apart at 30 frames a second (frame 2 comes 2 frames after frame "
         "1); they are lost: the point files play one frame apart from frame 0"},
        // A start play would refuse is not advised.
        {"MDD from a frame past what MDD files keep",
         MddBytes(3, 2, mddTimes(1e7f, 1e7f + 1, 1e7f + 2), samples),
         "mdd",
         "",
         {"its times are one frame apart at 1 frames a second: fill with --fps 1"},
         "its first time, 1e+07 seconds, is frame 1e+07 at 1 frames a second, beyond the start frames MDD "
         "files keep; it is lost: the point files play from frame 0"},
        {"PC2 from a frame past what PC2 files keep",
         Pc2Bytes(2, 3e31f, 1.0f, 3, samples),
         "pc2",
         "",
         {},
         "start frame 3e+31, beyond the start frames PC2 files keep; it is lost: the point files play from "
         "frame 0"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cache = "cache" + std::to_string(run) + "." + c.suffix;
        const std::string folder = "out" + std::to_string(run++);
        temp.WriteBytes(cache, c.bytes);
        const Outcome outcome =
            Run("import " + Quoted(cache) + " " + Quoted(folder) + " --name n " + c.options);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        std::string out = "3 samples, 3 point files written in " + temp.File(folder).string() + "\n";
        for (const std::string& hint : c.hints) out += temp.File(cache).string() + ": " + hint + "\n";
        EXPECT_EQ(outcome.out, out);
        EXPECT_EQ(outcome.err,
                  c.warning.empty() ? "" : "ept: " + temp.File(cache).string() + ": " + c.warning + "\n");
        ExpectSamplesIn(folder, "n", samples);
    }
}

// Some packages write a rest frame first and count it: --drop-first leaves it out, and the timing
// told is that of the samples kept.
TEST_F(EptImportTest, DropFirstLeavesOutTheRestFrame) {
    const Samples samples = AwkwardSamples(4, 2);
    const Samples kept(samples.begin() + 1, samples.end());
    struct Case {
        const char* cache;
        std::string bytes;
        std::string hint;  // after "<cache>: "
    };
    const Case cases[] = {
        {"rest.mdd", MddBytes(4, 2, {0, 0, 1 / 25.0f, 2 / 25.0f}, samples),
         "its times are one frame apart at 25 frames a second: fill with --fps 25"},
        {"rest.pc2", Pc2Bytes(2, 0.0f, 1.0f, 4, samples),
         "start frame 1: the point files play from frame 0; ept play --start-frame 1 writes them back from "
         "there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cache);
        temp.WriteBytes(c.cache, c.bytes);
        const std::string folder = std::string("kept_") + c.cache;
        const Outcome outcome =
            Run("import " + Quoted(c.cache) + " " + Quoted(folder) + " --name n --drop-first");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, "3 samples (the first of 4 left out), 3 point files written in " +
                                   temp.File(folder).string() + "\n" + temp.File(c.cache).string() + ": " +
                                   c.hint + "\n");
        ExpectSamplesIn(folder, "n", kept);
    }
    // Without it, the rest frame's time is what breaks the timing, and the warning names the option.
    const Outcome all = Run("import " + Quoted("rest.mdd") + " " + Quoted("all") + " --name n");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err,
              "ept: " + temp.File("rest.mdd").string() +
                  ": its times are not one frame apart at 30 frames a second (frame 1 comes 0 frames "
                  "after frame 0); they are lost: the point files play one frame apart from frame 0; "
                  "from frame 1 on they are one frame apart at 25 frames a second: if frame 0 is a "
                  "rest frame, --drop-first leaves it out\n");
}

TEST_F(EptImportTest, CachesThatDisagreeWithTheirHeaderAreOneErrorLineAndWriteNothing) {
    const Samples two = AwkwardSamples(2, 2);
    struct Case {
        const char* what;
        const char* cache;
        std::string bytes;
        const char* reason;  // the start of the line's reason
    };
    const Case cases[] = {
        {"PC2 shorter than announced", "short.pc2", Pc2Bytes(2, 0, 1, 3, two), "truncated"},
        {"PC2 without points", "nopoints.pc2", Pc2Bytes(0, 0, 1, 2, {}), "the header announces 0 points"},
        {"PC2 with a negative sample count", "negative.pc2", Pc2Bytes(2, 0, 1, -2, two),
         "the header announces -2 samples"},
        {"MDD shorter than announced", "short.mdd", MddBytes(3, 2, {0, 1, 2}, two), "truncated"},
        {"MDD without frames", "noframes.mdd", MddBytes(0, 2, {}, {}), "the header announces 0 frames"},
        {"MDD with a negative point count", "negative.mdd", MddBytes(2, -1, {0, 1}, two),
         "the header announces -1 points"},
        {"neither suffix", "cache.bin", Pc2Bytes(2, 0, 1, 2, two), "not a point cache"},
        {"no such file", "missing.pc2", "", "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) temp.WriteBytes(c.cache, c.bytes);
        const Outcome outcome = Run("import " + Quoted(c.cache) + " " + Quoted("target"));
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        const std::string start = "ept: " + temp.File(c.cache).string() + ": " + c.reason;
        EXPECT_EQ(outcome.err.rfind(start, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(temp.File("target")));
    }
}

// In process: the host's faults make a point file unwritable, or the disk fill up mid-file.
class ImportJobTest : public ModuleTest {
protected:
    Outcome Import(const std::string& folder) {
        std::ostringstream out, err;
        app::jobs::ImportRequest request;
        request.cache = temp.File("walk.pc2").string();
        request.folder = temp.File(folder).string();
        app::Problems problems = app::cli::TellingProblems(nullptr, err);
        const app::jobs::Imported imported = app::jobs::Import(request, problems);
        if (problems.Whole()) out << app::words::ImportedLines(imported, request, app::words::FrontEnd::Cli);
        return {app::cli::ExitCode(problems), out.str(), err.str()};
    }
};

TEST_F(ImportJobTest, AFailedWriteIsNamedAndLeavesNoPartFile) {
    const Samples samples = AwkwardSamples(4, 3);
    temp.WriteBytes("walk.pc2", Pc2Bytes(3, 0, 1, 4, samples));
    const std::string third = temp.File("a/walk_0002.ept").string();
    app::faults::MakeUnwritable(third);
    Outcome outcome = Import("a");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ept: " + third +
                               ": cannot be opened for writing; 4 samples, 2 point files written in " +
                               temp.File("a").string() + "\n");
    EXPECT_EQ(Entries(temp.File("a")), NumberedNames("walk", 2));

    // The disk fills up inside the second file: the first stays whole, the second is not there at all.
    app::faults::Clear();
    app::faults::FillDiskAfter(40 + 20);
    outcome = Import("b");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "ept: " + temp.File("b/walk_0001.ept").string() +
                  ": was not written whole: No space left on device; 4 samples, 1 point file written in " +
                  temp.File("b").string() + "\n");
    EXPECT_EQ(Entries(temp.File("b")), NumberedNames("walk", 1));
    EXPECT_EQ(DecodePointFile(temp.ReadBytes("b/walk_0000.ept")), samples[0]);
}

}  // namespace
