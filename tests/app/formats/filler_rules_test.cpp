// The host's statement of the track filler's naming rules, held against the module's own filler:
// for every name of the table, the files the filler takes and the number it sorts each by.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/formats/filler_rules.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/registry.h"
#include "tests/support/point_cache_fixture.h"

namespace {

using namespace ept_test;
namespace filler_rules = app::filler_rules;
namespace fs = std::filesystem;

// Names as exporters, people and accidents make them.
const std::vector<std::string> Names = {
    "walk_0012.ept",
    "walk_9.ept",
    "take_2_15.ept",
    "0005.ept",
    "wave12.ept",
    "b_x.ept",
    "b_-2.ept",
    "b_+7.ept",
    "b_1x.ept",
    "b_.ept",
    "_3.ept",
    ".ept",
    "a..ept",
    "two.dots_8.ept",
    "x_2147483647.ept",
    "x_2147483648.ept",
    "x_99999999999.ept",
    "x_-2147483648.ept",
    "x_-2147483649.ept",
    "x_000000000000000000001.ept",
    "x_-0.ept",
    "x_ 4.ept",
    "Würfel_3.ept",
    "b_\xff"
    "5.ept",
    "m_2.EPT",
    "m_3.ept.bak",
    "m_4.Ept",
    "noext",
    "m_5.ept.",
    "m_6.epta",
};

// Runs the real filler command on folders made for the purpose and reads back the keys it created,
// so the tests compare the host's rules with behaviour and not with a second copy of the rules.
class FillerRulesTest : public PointCacheTest {
protected:
    // The keys' file names of a fill of a folder holding files of these names.
    std::vector<std::string> Fill(const std::vector<std::string>& files) {
        // A fresh folder for each fill: files of an earlier one would be taken along and change
        // the keys.
        const fs::path folder = temp.MakeFolder("fill" + std::to_string(++fills));
        for (const std::string& file : files)
            WritePoints(folder.filename().string() + "/" + file, {{1, 2, 3}});
        // The answer has to be waiting before the command runs, as the command gets its folder
        // from the chooser.
        app::choosers::QueueAnswer(folder.string());
        EXPECT_EQ(app::registry::RunCommand(TrackFillerCommandId, document), 1);
        std::vector<std::string> keys;
        // All fills of a test work on the same mesh, so the keys are read from the last track.
        const auto& tracks = app::scene::Tracks(mesh);
        // Without a track there is nothing for back() and front() below to refer to.
        if (tracks.empty()) return keys;
        for (EptNode* key : app::scene::Children(app::scene::Children(tracks.back()).front()))
            keys.push_back(app::scene::Parameter(key, PathParameter));
        return keys;
    }

    // Whether the filler sorts name before a file numbered `number`, which lists after it: equal
    // numbers come out of the filler's sort of two the other way round, so "before" is "less".
    bool SortsBefore(const std::string& name, int32_t number) {
        // The character 0x7F comes after all printable ASCII, so the probe lists behind the tested
        // names, which the tie rule above depends on. For walk_0012.ept, a probe numbered 12 comes
        // out first and gives false, one numbered 13 comes out second and gives true.
        const std::string probe =
            "\x7f"
            "probe_" +
            std::to_string(number) + ".ept";
        const std::vector<std::string> keys = Fill({name, probe});
        EXPECT_EQ(keys.size(), 2u);
        return !keys.empty() && keys.front() == name;
    }

    // The test framework builds a new fixture for each test, so the count starts again at 0 with
    // it.
    int fills = 0;
};

// The sorting number is not visible from outside, so it is pinned down between two probes.
TEST_F(FillerRulesTest, TheFilesTakenAndTheirNumbersAreTheModulesFillers) {
    for (const std::string& name : Names) {
        SCOPED_TRACE(testing::PrintToString(name));
        const bool taken = filler_rules::TakesFile(name);
        // The probe is a file the filler takes, so there is something to fill with even when the
        // name is passed over: two keys mean taken, one means not.
        const std::vector<std::string> alone = Fill({name,
                                                     "\x7f"
                                                     "probe_0.ept"});
        EXPECT_EQ(alone.size(), taken ? 2u : 1u);
        if (!taken) continue;
        const int32_t number = filler_rules::NumberOf(name).number;
        // Not below number, and below number + 1: number itself.
        EXPECT_FALSE(SortsBefore(name, number));
        // At INT32_MAX the next number would overflow, and no larger one exists, so the first
        // check is enough. x_2147483648.ept ends up here too, its number being held at that limit.
        if (number < INT32_MAX) {
            EXPECT_TRUE(SortsBefore(name, number + 1));
        }
    }
}

TEST_F(FillerRulesTest, ThePlayOrderIsTheModulesFillersWhereNumbersRepeatToo) {
    std::vector<std::vector<std::string>> folders = {
        {"a_3.ept", "a_1.ept", "a_2.ept"},
        {"A_1.ept", "B_1.ept"},
        {"A_1.ept", "B_1.ept", "C_1.ept"},
        {"a_2.ept", "b_1.ept", "c_2.ept", "d_1.ept", "e_3.ept", "f_2.ept", "g_1.ept"},
        {"w_10.ept", "w_9.ept", "w_0010.ept", "m_2.EPT", "notes.txt", "w_1x.ept", "wave3.ept"},
    };
    // Forty files of seven numbers, many of them alike.
    std::vector<std::string> many;
    // The prefixes are distinct, as 37 shares no factor with 101 and i stays below it, so no file
    // overwrites another. The numbers run through 0 to 6, giving each to five or six files: i = 1
    // makes f37_6.ept and i = 8 makes f94_6.ept.
    for (int i = 0; i < 40; ++i)
        many.push_back("f" + std::to_string(i * 37 % 101) + "_" + std::to_string(i * 13 % 7) + ".ept");
    folders.push_back(many);
    for (std::vector<std::string>& files : folders) {
        SCOPED_TRACE(testing::PrintToString(files));
        // Filled before the sort, with the files created in the order listed, which differs from
        // name order in several folders.
        const std::vector<std::string> filled = Fill(files);
        // As the host's listings give them: by name.
        std::sort(files.begin(), files.end());
        // The list goes in whole, notes.txt included, so the names left out have to match as well
        // as the order.
        EXPECT_EQ(filler_rules::PlayOrder(files), filled);
    }
}

TEST(FillerRulesNamesTest, WhatANumberWasReadFromAndWhetherItSaysWhatItReads) {
    // The text runs from the last underscore to the extension, or is the whole stem without one.
    // The number is what its start reads as: "1x" gives 1, "wave12" gives 0. The last column is
    // true when the text is entirely a number and within range, so "0012" passes while
    // "2147483648", held at INT32_MAX, does not.
    const struct {
        const char* name;
        int32_t number;
        const char* text;
        bool underscore;
        bool plain;
    } cases[] = {
        {"walk_0012.ept", 12, "0012", true, true},
        {"take_2_15.ept", 15, "15", true, true},
        {"0005.ept", 5, "0005", false, true},
        {"wave12.ept", 0, "wave12", false, false},
        {"b_1x.ept", 1, "1x", true, false},
        {"b_.ept", 0, "", true, false},
        {"b_-2.ept", -2, "-2", true, true},
        {"b_-.ept", 0, "-", true, false},
        {"x_2147483648.ept", INT32_MAX, "2147483648", true, false},
        {"x_-2147483648.ept", INT32_MIN, "-2147483648", true, true},
        {"x_000000000000000000001.ept", 1, "000000000000000000001", true, true},
        {"x_00.ept", 0, "00", true, true},
        {".ept", 0, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const filler_rules::FileNumber number = filler_rules::NumberOf(c.name);
        EXPECT_EQ(number.number, c.number);
        EXPECT_EQ(number.text, c.text);
        EXPECT_EQ(number.underscore, c.underscore);
        EXPECT_EQ(number.plain, c.plain);
    }
}

TEST(FillerRulesNamesTest, NumbersEndingAStemAndTheNamesThatPlayThemInOrder) {
    // With trailing false, digits count just behind an underscore; with true, wave12 splits into
    // "wave" and "12" as well. The underscore belongs to neither part, and take_2_15 splits at the
    // last one. A stem that does not end in digits, such as w_1x, gives nothing.
    const struct {
        const char* stem;
        bool trailing;
        bool found;
        const char* name;
        const char* digits;
        bool underscore;
    } cases[] = {
        {"walk_0012", false, true, "walk", "0012", true},
        {"wave12", false, false, "", "", false},
        {"wave12", true, true, "wave", "12", false},
        {"0005", true, true, "", "0005", false},
        {"take_2_15", true, true, "take_2", "15", true},
        {"wave", true, false, "", "", false},
        {"w_1x", true, false, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const auto number = filler_rules::NumberEndingStem(c.stem, c.trailing);
        // Asserted, so that a wrongly missing number ends the test here and is not passed over by
        // the next line.
        ASSERT_EQ(number.has_value(), c.found);
        if (!number) continue;
        EXPECT_EQ(number->name, c.name);
        EXPECT_EQ(number->digits, c.digits);
        EXPECT_EQ(number->underscore, c.underscore);
    }
    // The digits are brought to the width given: "12" is padded to 0012, "000012" loses its
    // surplus zeros, and "123456" is longer than 4 but stays whole, since cutting it would change
    // the number. A lone "0" must not be stripped to nothing.
    EXPECT_EQ(filler_rules::NumberedFileName("wave", "12", 4, "ept"), "wave_0012.ept");
    EXPECT_EQ(filler_rules::NumberedFileName("wave", "000012", 4, "obj"), "wave_0012.obj");
    EXPECT_EQ(filler_rules::NumberedFileName("wave", "123456", 4, "ept"), "wave_123456.ept");
    EXPECT_EQ(filler_rules::NumberedFileName("wave", "0", 1, "ept"), "wave_0.ept");
}

}  // namespace
