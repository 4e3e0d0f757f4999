// The gate every name passes before it becomes part of a file name: made safe as the module makes
// its point files' names, refused where no file name could hold it.
#include <gtest/gtest.h>

#include <string>

#include "app/files/name_gate.h"

namespace {

using app::NameRefusal;

TEST(NameGateTest, NamesBecomeOneComponentOrAreRefused) {
    const std::string longest(251, 'n');  // with ".ept", a component's 255 bytes
    const struct {
        std::string name;
        std::size_t added;
        std::string component;
        NameRefusal refusal;
    } cases[] = {
        {"Cube", 4, "Cube", NameRefusal::None},
        {"a/b:c\\d", 4, "a_b_c_d", NameRefusal::None},
        {"../../etc/passwd", 4, ".._.._etc_passwd", NameRefusal::None},
        {"..", 4, "..", NameRefusal::None},  // "...ept" is a file of its own
        {"", 4, "unnamed", NameRefusal::None},
        {"line\nbreak", 4, "line\nbreak", NameRefusal::None},  // shown quoted wherever it is printed
        {std::string("notes\0.x", 8), 4, std::string("notes\0.x", 8), NameRefusal::HoldsNul},
        {std::string("\0", 1), 0, std::string("\0", 1), NameRefusal::HoldsNul},
        {longest, 4, longest, NameRefusal::None},
        {longest + "n", 4, longest + "n", NameRefusal::TooLong},
        {std::string(255, 'x'), 0, std::string(255, 'x'), NameRefusal::None},
        {std::string(255, 'x'), 9, std::string(255, 'x'), NameRefusal::TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name) + " + " + std::to_string(c.added));
        const app::GatedName gated = app::GateFileName(c.name, c.added);
        EXPECT_EQ(gated.component, c.component);
        EXPECT_EQ(gated.refusal, c.refusal);
        EXPECT_EQ(bool(gated), c.refusal == NameRefusal::None);
    }
}

TEST(NameGateTest, AFolderOfItsOwnIsNeitherThisFolderNorTheOneAbove) {
    const struct {
        std::string name;
        NameRefusal refusal;
    } cases[] = {
        {".", NameRefusal::NotOfItsOwn},
        {"..", NameRefusal::NotOfItsOwn},
        {"...", NameRefusal::None},
        {"../x", NameRefusal::None},
        {std::string(".\0", 2), NameRefusal::HoldsNul},
        {std::string(256, 'x'), NameRefusal::TooLong},
    };
    for (const auto& c : cases) EXPECT_EQ(app::GateFolderName(c.name).refusal, c.refusal) << c.name;
    EXPECT_NE(app::RefusalReason(NameRefusal::HoldsNul).find("NUL"), std::string::npos);
}

// As the module sets a point file's suffix: after the last ".", whatever the name held there.
TEST(NameGateTest, ASuffixReplacesWhatFollowsTheLastDot) {
    const struct {
        std::string name;
        std::string component;
        NameRefusal refusal;
    } cases[] = {
        {"Cube.1", "Cube.ept", NameRefusal::None},
        {"Cube", "Cube.ept", NameRefusal::None},
        {".hidden", ".ept", NameRefusal::None},
        {"a/b.c:d", "a_b.ept", NameRefusal::None},
        {std::string(300, 'n') + ".x", std::string(300, 'n') + ".ept", NameRefusal::TooLong},
        {std::string(251, 'n') + ".long", std::string(251, 'n') + ".ept", NameRefusal::None},
        {std::string("notes.x\0", 8), "notes.ept", NameRefusal::HoldsNul},  // refused though cut off
    };
    for (const auto& c : cases) {
        const app::GatedName gated = app::GateFileNameWithSuffix(c.name, "ept");
        EXPECT_EQ(gated.component, c.component) << c.name;
        EXPECT_EQ(gated.refusal, c.refusal) << c.name;
    }
}

}  // namespace
