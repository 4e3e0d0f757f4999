// A folder of 100,000 small files is converted and checked in time proportional to writing them:
// work that grows with the square of the files shows as a ratio of hundreds. Labelled "slow": it
// writes 200,000 files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class EptManyFilesTest : public EptTest {
protected:
    static double Seconds(const std::function<void()>& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

// 100,000 small OBJ files: converting them and checking the point files against a mesh of another
// count take a bounded multiple of the time this test takes to write them.
TEST_F(EptManyFilesTest, HundredThousandFilesTakeTimeInProportion) {
    constexpr int Files = 100000;
    const fs::path source = temp.MakeFolder("objs");
    const double writing = Seconds([&] {
        for (int i = 0; i < Files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f_%06d.obj", i);
            std::ofstream(source / name) << "v 0 0 " << i << "\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        }
    });
    temp.WriteBytes("two.obj", "v 0 0 0\nv 1 0 0\n");
    EptOutcome converted, checked;
    const double converting = Seconds([&] {
        converted = Run("convert " + Quoted(source.string()) + " " + Quoted(temp.File("points").string()));
    });
    ASSERT_EQ(converted.exitCode, 0) << converted.err.substr(0, 500);
    const double checking = Seconds([&] {
        checked = Run("check " + Quoted(temp.File("points").string()) + " --mesh " +
                      Quoted(temp.File("two.obj").string()));
    });
    EXPECT_EQ(checked.exitCode, 1) << checked.err.substr(0, 500);
    RecordProperty("writing_seconds", std::to_string(writing));
    RecordProperty("convert_ratio", std::to_string(converting / writing));
    RecordProperty("check_ratio", std::to_string(checking / writing));
    // Quadratic work on this many files takes hundreds of times as long as writing them.
    EXPECT_LT(converting / writing, 30.0) << converting << " s to convert, " << writing << " s to write";
    EXPECT_LT(checking / writing, 30.0) << checking << " s to check, " << writing << " s to write";
}

}  // namespace
