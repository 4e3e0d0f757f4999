// The check of a cache folder: a fixture holding each problem once, its report entry by entry; the
// numbers names give; clean, empty and unreadable folders; and the table and JSON of one report.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/playback/cache_check.h"
#include "app/words/check_report.h"
#include "app/words/findings.h"
#include "tests/support/host_fixture.h"

namespace {

using app::cache_check::Analyze;
using Problem = app::ProblemKind;
using app::cache_check::Report;

// Four bytes, lowest first, the way a point file stores its count and its coordinates: 4 becomes
// 04 00 00 00.
std::string Little(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}

// A point file: the count, then `values` coordinates 1, 2, 3, ... with chosen ones replaced.
std::string PointFileBytes(int32_t count, std::size_t values,
                           std::vector<std::pair<std::size_t, uint32_t>> at = {}) {
    // The count and the number of values are independent, so a file can announce more than it
    // holds: a count of 4 with 7 values announces 12 coordinates and ends after the seventh.
    std::string bytes = Little(static_cast<uint32_t>(count));
    for (std::size_t i = 0; i < values; ++i) {
        uint32_t bits = std::bit_cast<uint32_t>(float(i + 1));
        // Positions count coordinates, not points, so position 7 is the y of point 2. Replacements
        // are raw bits, which lets a test place an exact NaN.
        for (auto [where, replacement] : at) bits = where == i ? replacement : bits;
        bytes += Little(bits);
    }
    return bytes;
}

// The track filler's order, as it is defined: the listed names (byte order) sorted by the number
// after their last "_" with its heapsort, which is not stable.
int32_t FillerNumber(const std::string& name) {
    // Only the last suffix is cut off. "walk_1.2.ept" leaves "walk_1.2", then "1.2" after the
    // underscore, and reading stops at the dot with 1.
    std::string stem = name.substr(0, name.rfind('.'));
    const std::size_t underscore = stem.rfind('_');
    // A name without an underscore is read from its start, so "0005.ept" gives 5 and "walk.ept",
    // having no digit there, gives 0.
    if (underscore != std::string::npos) stem = stem.substr(underscore + 1);
    std::size_t i = 0;
    const bool negative = !stem.empty() && stem[0] == '-';
    // One sign at most is skipped; a second one is no digit and ends the number at 0.
    if (!stem.empty() && (stem[0] == '-' || stem[0] == '+')) ++i;
    int64_t value = 0;
    // Reading stops at the first character that is no digit. The value is held at 2^31 after each
    // step, so a long run of digits cannot overflow the 64-bit product. The limit is one above the
    // largest int32 so that a negative number can still reach the smallest one.
    for (; i < stem.size() && stem[i] >= '0' && stem[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (stem[i] - '0'), int64_t{1} << 31);
    value = negative ? -value : value;
    // A positive 2^31 is brought down to 2147483647 here, while -2^31 fits as it is.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::vector<std::string> FillerOrder(std::vector<std::string> names) {
    // Sorting by name first makes the result independent of the order in which the folder was
    // listed, which matters because the heapsort leaves equal numbers in an order that depends on
    // where they started.
    std::sort(names.begin(), names.end());
    const auto n = names.size();
    // The loop below ends only when ir falls to exactly 1, so fewer than two names must not enter
    // it: with one name ir would go from 1 to 0 and the test would miss.
    if (n < 2) return names;
    // Positions start at 1, so the children of position i are 2i and 2i + 1.
    auto at = [&](std::size_t position) -> std::string& { return names[position - 1]; };
    // Takes positions, not numbers, and looks at the number alone: names of equal number compare
    // as 0 and no second key separates them.
    auto compare = [&](std::size_t a, std::size_t b) {
        const int32_t x = FillerNumber(at(a)), y = FillerNumber(at(b));
        return x < y ? -1 : x > y ? 1 : 0;
    };
    std::size_t l = n / 2 + 1, ir = n;
    for (;;) {
        std::size_t i;
        // While l is above 1, each pass sifts one more parent and so builds the heap. After that,
        // each pass moves the largest name to the end of the shrinking range and sifts the one
        // that took its place.
        if (l > 1) {
            i = --l;
        } else {
            std::swap(at(1), at(ir));
            if (--ir == 1) break;
            i = 1;
        }
        for (std::size_t j = 2 * i; j <= ir; i = j, j = 2 * j) {
            // Of two equal children the left one is kept, and a parent equal to its child stays
            // where it is. Both choices decide how equal numbers end up, so changing either
            // comparison to include or leave out equality changes the order.
            if (j < ir && compare(j, j + 1) < 0) ++j;
            if (compare(i, j) >= 0) break;
            std::swap(at(i), at(j));
        }
    }
    return names;
}

TEST(FillerOrderOfTheseTests, EqualNumbersFallOutAsTheFillersSortLeavesThem) {
    EXPECT_EQ(FillerOrder({"a_3.ept", "a_1.ept", "a_2.ept"}),
              (std::vector<std::string>{"a_1.ept", "a_2.ept", "a_3.ept"}));
    // With two equal numbers the heap is built without a move, then the single swap of first and
    // last puts B before A.
    EXPECT_EQ(FillerOrder({"A_1.ept", "B_1.ept"}), (std::vector<std::string>{"B_1.ept", "A_1.ept"}));
    // With three, the first swap gives C, B, A and the second, over the first two places, gives B,
    // C, A.
    EXPECT_EQ(FillerOrder({"A_1.ept", "B_1.ept", "C_1.ept"}),
              (std::vector<std::string>{"B_1.ept", "C_1.ept", "A_1.ept"}));
}

// One expected finding. The file is empty for findings about the numbers of several files, whose
// names are checked separately.
struct Expected {
    Problem problem;
    std::string file;
    std::string detail;  // a part of it
    bool changesPlayback = true;
};

class CacheCheckTest : public HostTest {
protected:
    // Analyzes a folder that must be listable. The order is the names of the track's keys, frame
    // by frame, and without a mesh count there is nothing to compare the files with. If the
    // analysis fails, the test is marked failed and the report comes back as far as it was filled.
    Report Check(const std::filesystem::path& folder, const std::vector<std::string>& order,
                 std::optional<int32_t> mesh = std::nullopt) {
        Report report;
        std::string error;
        EXPECT_TRUE(Analyze(folder.string(), order, mesh, report, error)) << error;
        return report;
    }
};

TEST_F(CacheCheckTest, AFolderWithEachProblemOnceReportsEachOfThem) {
    const std::filesystem::path folder = temp.MakeFolder("walk");
    // Four points of three coordinates: 4 + 48 = 52 bytes, the length the truncated file below
    // falls short of.
    const std::string good = PointFileBytes(4, 12);
    auto put = [&](const std::string& name, const std::string& bytes) {
        temp.WriteBytes("walk/" + name, bytes);
    };
    put("walk_0000.ept", good);
    put("walk_0001.ept", good);
    // Makes 4 + 28 + 2 = 34 bytes. Two points are whole, seven coordinates are, and the two odd
    // bytes complete none, so 12 - 7 = 5 coordinates are missing.
    put("walk_0002.ept", PointFileBytes(4, 7) + "xy");                                // truncated
    put("walk_0003.ept", good + "tail");                                              // trailing bytes
    put("walk_0004.ept", PointFileBytes(4, 12, {{7, 0x7FC00001}, {8, 0xFF800000}}));  // NaN, -inf
    put("walk_0005.ept", PointFileBytes(0, 0));                                       // no points
    put("walk_0006.ept", PointFileBytes(3, 9));                                       // another count
    put("walk_0007.ept", "ab");                                                       // no count
    put("walk_0008.ept", good);
    put("take_08.ept", good);    // the same number
    put("walk_0011.ept", good);  // after a gap
    put("walk_12b.ept", good);   // no plain number
    put("walk_0012.EPT", good);  // another case
    put("walk_0013.ept", good);
    app::faults::MakeUnreadable(temp.File("walk/walk_0013.ept"));
    put("walk_0014.ept", good);  // came after the fill
    put("notes.txt", "not a cache");
    temp.MakeFolder("walk/sub.ept");

    std::vector<std::string> taken;
    // Gathers what the filler would have taken: names ending in exactly ".ept", without the file
    // that came later and without the folder that merely has the suffix.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".ept") && name != "walk_0014.ept" && name != "sub.ept") taken.push_back(name);
    }
    std::vector<std::string> order = FillerOrder(taken);
    // Thirteen names were taken, so this key stands at frame 13.
    order.push_back("gone_15.ept");  // a key whose file went away
    // Which of the two equal numbers plays first is the sort's doing, not the names'.
    ASSERT_EQ(order[8], "take_08.ept");
    ASSERT_EQ(order[9], "walk_0008.ept");

    const Report report = Check(folder, order, 4);
    // The order of the entries is part of the test: first what is wrong with the single files in
    // play order, then what does not match between folder and track, then the numbers. The file of
    // 3 points appears twice, once against the other files and once against the mesh, while the
    // file with count 0 gets only its own finding.
    const std::vector<Expected> expected = {
        {Problem::Truncated, "walk_0002.ept",
         "announces 4 points, holds 2: 34 bytes where its count of 4 needs 52: 5 coordinates read as 0"},
        {Problem::TrailingBytes, "walk_0003.ept", "4 bytes after its last point, never read", false},
        {Problem::NotFinite, "walk_0004.ept", "2 coordinates NaN or infinite, the first in point 2"},
        {Problem::CountNotPositive, "walk_0005.ept", "count 0: reads as no points"},
        {Problem::CountDiffersFromMost, "walk_0006.ept", "3 points where most files hold 4"},
        {Problem::CountDiffersFromMesh, "walk_0006.ept", "3 points where the mesh has 4"},
        {Problem::NoCount, "walk_0007.ept", "2 bytes, too short for its count"},
        {Problem::NumberNotInName, "walk_12b.ept", "the track filler takes 12 from \"12b\""},
        {Problem::Unreadable, "walk_0013.ept", "cannot open: Permission denied"},
        {Problem::LeftOutOfTrack, "walk_0014.ept", "the track has no key for it"},
        {Problem::OtherCaseSuffix, "walk_0012.EPT", "suffix \"EPT\": the track filler takes only \"ept\""},
        {Problem::NotInFolder, "gone_15.ept", "the key at frame 13 names it"},
        {Problem::NumberRepeats, "",
         "number 8 repeats: take_08.ept plays first (frame 8), then walk_0008.ept (frame 9)"},
        {Problem::Gap, "",
         "numbers jump from 8 to 11 where they go up by 1: walk_0008.ept and walk_0011.ept play one frame "
         "apart (frames 9 and 10)"},
    };
    // Stops the test on a different number, because the loop and the checks after it index into
    // the findings.
    ASSERT_EQ(report.findings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(app::KindName(expected[i].problem));
        const auto& finding = report.findings[i];
        const std::string detail = app::words::FindingDetail(finding, app::words::FrontEnd::Cli);
        EXPECT_EQ(finding.kind, expected[i].problem);
        EXPECT_EQ(finding.about, expected[i].file);
        EXPECT_NE(detail.find(expected[i].detail), std::string::npos) << detail;
        EXPECT_EQ(finding.changesPlayback, expected[i].changesPlayback);
    }
    // Findings about several files name them in their parts, in the order in which they play.
    const auto files = [](const app::Problem& finding) {
        std::vector<std::string> names;
        for (const app::Problem& file : finding.parts) names.push_back(file.about);
        return names;
    };
    EXPECT_EQ(files(report.findings[12]), (std::vector<std::string>{"take_08.ept", "walk_0008.ept"}));
    EXPECT_EQ(files(report.findings[13]), (std::vector<std::string>{"walk_0008.ept", "walk_0011.ept"}));

    // The files in play order, then the one without a key; numbers as the filler reads them.
    ASSERT_EQ(report.files.size(), 14u);
    // The last name of the order is left out: the key for gone_15.ept has no file in the folder,
    // so it has no entry among the files either.
    for (std::size_t j = 0; j < 13; ++j) {
        EXPECT_EQ(report.files[j].name, order[j]);
        EXPECT_EQ(report.files[j].frame, int32_t(j));
        EXPECT_EQ(report.files[j].number, FillerNumber(order[j]));
    }
    EXPECT_EQ(report.files[13].name, "walk_0014.ept");
    EXPECT_EQ(report.files[13].frame, std::nullopt);
    // The truncated file keeps the count it announces, next to the length it really has; the
    // finding comes from setting the two against each other.
    EXPECT_EQ(report.files[2].count, 4);
    EXPECT_EQ(report.files[2].length, 34u);
    EXPECT_EQ(report.files[4].nonFinite, 2u);
    // Too short for a count means no count at all, not 0, and a file that cannot be opened has no
    // length. Both stay distinguishable from an empty file.
    EXPECT_EQ(report.files[7].count, std::nullopt);
    EXPECT_EQ(report.files[12].length, std::nullopt);
    EXPECT_EQ(report.usualCount, 4);
    // In byte order. The file with the suffix in capitals is ignored and also reported, unlike the
    // other two, which give no finding.
    EXPECT_EQ(report.ignored, (std::vector<std::string>{"notes.txt", "sub.ept", "walk_0012.EPT"}));
    EXPECT_EQ(report.ExitCode(), 1);
    // Of the 14 findings, the trailing bytes change nothing, which leaves 13. The 14 files include
    // the one without a key, so 13 of them play.
    EXPECT_EQ(app::words::Verdict(report), "13 findings change what plays (13 frames from 14 point files)");
}

TEST_F(CacheCheckTest, NonFiniteValuesAreCountedWhereverTheyStandAndWhereverThePointsGo) {
    // The last constant has every bit set, which is a NaN with its sign bit on; a check that masks
    // the wrong bits could miss it.
    constexpr uint32_t NaN = 0x7FC00000, Infinite = 0x7F800000, Negative = 0xFF800000, Quiet = 0xFFFFFFFF;
    // Positions count coordinates, so the expected first point is the smallest position divided by
    // 3: 297 gives point 99. In the case with 7 and 1 the first is point 0, although its position
    // is listed second.
    const struct {
        int32_t points;
        std::vector<std::pair<std::size_t, uint32_t>> at;
        uint64_t nonFinite;
        uint64_t firstPoint;
    } cases[] = {
        {1, {{0, NaN}}, 1, 0},
        {1, {{2, Negative}}, 1, 0},
        {3, {{8, Infinite}}, 1, 2},                                 // the last value, past the lanes
        {3, {{7, NaN}, {1, Quiet}}, 2, 0},                          // in the lanes and after them
        {100, {{0, NaN}, {150, Infinite}, {299, Negative}}, 3, 0},  // first, middle, last
        {100, {{297, NaN}}, 1, 99},
        {100, {{5, 0x7F7FFFFF}, {6, 0x00800000}, {7, 0x80000001}}, 0, 0},  // largest, smallest, subnormal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.at));
        temp.WriteBytes("nan/n_1.ept", PointFileBytes(c.points, 3 * c.points, c.at));
        std::vector<EptPoint> kept(static_cast<std::size_t>(c.points));
        // Every file is analyzed twice, without a place for the points and with one, as both ways
        // of reading must count the same.
        for (const bool placed : {false, true}) {
            Report report;
            std::string error;
            // Gives the buffer only for the count it was sized for; any other count gets a null
            // place, so nothing can be written past its end.
            const auto place = [&](std::size_t, int32_t count) {
                return count == c.points ? kept.data() : nullptr;
            };
            ASSERT_TRUE(
                Analyze(temp.File("nan").string(), {"n_1.ept"}, std::nullopt, report, error,
                        placed ? app::cache_check::PointsPlace(place) : app::cache_check::PointsPlace()));
            EXPECT_EQ(report.files.at(0).nonFinite, c.nonFinite);
            // The space after the number belongs to the search: without it, point 9 would also be
            // found in a text about point 99. For files with finite values only, the finding must
            // be missing altogether.
            const bool told =
                std::any_of(report.findings.begin(), report.findings.end(), [&](const auto& finding) {
                    return finding.kind == Problem::NotFinite &&
                           app::words::FindingDetail(finding, app::words::FrontEnd::Cli)
                                   .find("the first in point " + std::to_string(c.firstPoint) + " ") !=
                               std::string::npos;
                });
            EXPECT_EQ(told, c.nonFinite > 0);
        }
        // Read into the place, bit for bit.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data()), kept.size() * sizeof(EptPoint)),
                  PointFileBytes(c.points, 3 * c.points, c.at).substr(4));
    }
}

// The number and the finding are separate matters: a name can give a usable number and still be
// reported, as walk_12b with 12. Signs and leading zeros count as plain. 2147483647 fits and
// passes, while 99999999999 comes out as the same number but is reported, because it was cut to
// the limit.
TEST_F(CacheCheckTest, NumbersAreReadAsTheFillerReadsThemAndOddOnesAreNamed) {
    const struct {
        const char* name;
        int32_t number;
        bool named;  // reported as having no plain number
    } cases[] = {
        {"walk_0012.ept", 12, false},
        {"take_2_15.ept", 15, false},
        {"0005.ept", 5, false},
        {"x_-3.ept", -3, false},
        {"x_+7.ept", 7, false},
        {"x_000.ept", 0, false},
        {"x_2147483647.ept", 2147483647, false},
        {"walk.ept", 0, true},
        {"walk_final.ept", 0, true},
        {"walk_.ept", 0, true},
        {"walk_12b.ept", 12, true},
        {"x_99999999999.ept", 2147483647, true},
        {"x_-2147483649.ept", -2147483648, true},
        {"walk_1.2.ept", 1, true},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        temp.WriteBytes(std::string("numbers/") + c.name, PointFileBytes(1, 3));
        names.push_back(c.name);
    }
    // The names go in by the filler's order, not the table's, since the report treats the order as
    // the frames of the track.
    const Report report = Check(temp.File("numbers"), FillerOrder(names));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file =
            std::find_if(report.files.begin(), report.files.end(), [&](auto& f) { return f.name == c.name; });
        ASSERT_NE(file, report.files.end());
        EXPECT_EQ(file->number, c.number);
        // Looks only for this one kind, because the numbers here also repeat and jump, which may
        // add findings that are not what is tested.
        const bool named = std::any_of(report.findings.begin(), report.findings.end(), [&](auto& f) {
            return f.about == c.name && f.kind == Problem::NumberNotInName;
        });
        EXPECT_EQ(named, c.named);
    }
}

TEST_F(CacheCheckTest, CleanEmptySingleAndUnlistableFolders) {
    const std::string good = PointFileBytes(2, 6);
    for (const char* name : {"a_1.ept", "a_2.ept", "a_3.ept"})
        temp.WriteBytes(std::string("clean/") + name, good);
    temp.WriteBytes("clean/a_4.ept", good + "more");
    // The last file has 4 bytes too many. That is a finding, yet one that changes nothing, so the
    // exit code stays 0 and the verdict calls it a note.
    Report clean = Check(temp.File("clean"), {"a_1.ept", "a_2.ept", "a_3.ept", "a_4.ept"}, 2);
    EXPECT_EQ(clean.ExitCode(), 0);
    EXPECT_EQ(app::words::Verdict(clean),
              "plays as expected: 4 frames from 4 point files, 1 note that changes nothing");

    // Numbers that go up by ten are as regular as ones that go up by one.
    for (const char* name : {"x_10.ept", "x_20.ept", "x_30.ept"})
        temp.WriteBytes(std::string("tens/") + name, good);
    EXPECT_EQ(Check(temp.File("tens"), {"x_10.ept", "x_20.ept", "x_30.ept"}).ExitCode(), 0);

    // One file needs no number: it plays alone.
    temp.WriteBytes("single/pose.ept", good);
    const Report single = Check(temp.File("single"), {"pose.ept"});
    // The missing number is still reported, but does not make the check fail.
    EXPECT_EQ(single.ExitCode(), 0);
    ASSERT_EQ(single.findings.size(), 1u);
    EXPECT_EQ(single.findings[0].kind, Problem::NumberNotInName);

    temp.WriteBytes("empty/notes.txt", "nothing here");
    // An empty folder can be analyzed, so Check succeeds and the problem stands in the report.
    // That differs from the folders below, for which Analyze itself fails.
    const Report empty = Check(temp.File("empty"), {});
    EXPECT_EQ(empty.ExitCode(), 1);
    ASSERT_EQ(empty.findings.size(), 1u);
    EXPECT_EQ(empty.findings[0].kind, Problem::NoPointFiles);
    EXPECT_EQ(app::words::Verdict(empty), "nothing plays: the folder holds no point files");

    temp.WriteBytes("locked/a_1.ept", good);
    app::faults::MakeUnreadable(temp.File("locked"));
    // A missing folder, a plain file and a folder that cannot be read all end in the same error.
    for (const auto& path : {temp.File("missing"), temp.File("empty/notes.txt"), temp.File("locked")}) {
        Report report;
        std::string error;
        EXPECT_FALSE(Analyze(path.string(), {}, std::nullopt, report, error));
        EXPECT_EQ(error, "cannot be listed as a folder");
    }
}

TEST_F(CacheCheckTest, TheTableAndTheJsonSayTheSame) {
    temp.WriteBytes("cache/a_1.ept", PointFileBytes(2, 6));
    // Five values make 4 + 20 = 24 bytes where 2 points need 28: one point is whole, and the last
    // coordinate of the second is missing.
    temp.WriteBytes("cache/a_2.ept", PointFileBytes(2, 5));
    temp.WriteBytes("cache/read me.txt", "notes");
    const Report report = Check(temp.File("cache"), {"a_1.ept", "a_2.ept"}, 2);

    const std::string table = app::words::RenderTable(report, app::words::FrontEnd::Cli);
    // The whole text is compared, spaces included, so a change to a column's width or to any
    // wording shows here.
    EXPECT_EQ(table, "folder " + temp.File("cache").string() +
                         " (mesh: 2 points)\n"
                         "frame  number  file     points  bytes  findings\n"
                         "    0       1  a_1.ept       2     28\n"
                         "    1       2  a_2.ept       2     24  truncated\n"
                         "1 other entry, which the track filler skips: read me.txt\n"
                         "\n"
                         "findings (! changes what plays):\n"
                         "  ! a_2.ept: announces 2 points, holds 1: 24 bytes where its count of 2 needs 28: "
                         "1 coordinate reads as 0\n"
                         "\n"
                         "verdict: 1 finding changes what plays (2 frames from 2 point files)\n");

    const auto json = nlohmann::json::parse(app::words::RenderJson(report, app::words::FrontEnd::Cli));
    EXPECT_EQ(json["folder"], temp.File("cache").string());
    EXPECT_EQ(json["mesh_points"], 2);
    EXPECT_EQ(json["usual_points"], 2);
    ASSERT_EQ(json["files"].size(), 2u);
    // The entry is compared as a whole: a key added or dropped fails the test, while the order of
    // the keys does not matter.
    EXPECT_EQ(json["files"][1], (nlohmann::json{{"name", "a_2.ept"},
                                                {"frame", 1},
                                                {"number", 2},
                                                {"bytes", 24},
                                                {"points", 2},
                                                {"non_finite", 0}}));
    EXPECT_EQ(json["ignored"], nlohmann::json::array({"read me.txt"}));
    ASSERT_EQ(json["findings"].size(), 1u);
    // The same word as in the table's findings column, so both outputs name a problem alike.
    EXPECT_EQ(json["findings"][0]["problem"], "truncated");
    EXPECT_EQ(json["findings"][0]["file"], "a_2.ept");
    EXPECT_EQ(json["findings"][0]["changes_playback"], true);
    EXPECT_EQ(json["plays_as_expected"], false);
    // Compared with the function that also makes the verdict checked in the other tests, so the
    // JSON cannot drift into a wording of its own.
    EXPECT_EQ(json["verdict"], app::words::Verdict(report));
    EXPECT_EQ(json["exit_code"], 1);
}

}  // namespace
