// `ept convert` (first objects, and all objects) with files read ahead on many threads tells and
// writes exactly what it does with one job: the same point files byte for byte, the same lines in
// the same order, the same exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Every file below folder by its name there, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? ReadFileBytes(entry.path()) : "";
    return files;
}

class EptConvertJobsTest : public ::testing::Test {
protected:
    EptOutcome Run(const std::string& arguments) { return RunEpt(arguments, temp); }

    TempDir temp;
};

TEST_F(EptConvertJobsTest, ManyJobsWriteAndTellWhatOneJobDoes) {
    const fs::path source = temp.MakeFolder("frames");
    for (int i = 0; i < 40; ++i) {
        std::string text = "o Walk\n";
        const int points = i % 7 == 0 ? 3000 : 3 + i;  // some large enough to be read while others wait
        for (int p = 0; p < points; ++p)
            text += "v " + std::to_string(i) + "." + std::to_string(p) + " 1e-" + std::to_string(p % 30) +
                    " -0.33333333333\n";
        text += "f 1 2 3\n";
        WriteFileBytes(source / ("walk_" + std::to_string(1000 + i) + ".obj"), text);
    }
    WriteFileBytes(source / "walk_1013.obj", "v 1 2 3\nthis is no OBJ statement\n");
    WriteFileBytes(source / "walk_1021.obj", "o Empty\no Walk\nv 1 2 3\n");
    WriteFileBytes(source / "walk_1022.obj", "# no objects\n");
    WriteFileBytes(source / "walk_1030.OBJ", "v 1 2 3\n");
    WriteFileBytes(source / "walk:1031.obj", "v 4 5 6\n");  // the same point file as walk_1031.obj
    fs::create_directories(source / "folder.obj");

    const fs::path target = temp.File("points");
    const std::string command = "convert " + Quoted(source.string()) + " " + Quoted(target.string());
    for (const char* mode : {"", " --all-objects"}) {
        SCOPED_TRACE(mode);
        const EptOutcome oneJob = Run(command + mode + " --jobs 1");
        const std::map<std::string, std::string> written = Contents(target);
        fs::remove_all(target);
        EXPECT_EQ(oneJob.exitCode, 1);
        EXPECT_NE(oneJob.err.find("walk_1013.obj (line 2:"), std::string::npos) << oneJob.err;
        EXPECT_GE(written.size(), 37u);

        for (const char* jobs : {"8", "3"}) {
            SCOPED_TRACE(jobs);
            const EptOutcome many = Run(command + mode + " --jobs " + jobs);
            EXPECT_EQ(many.exitCode, oneJob.exitCode);
            EXPECT_EQ(many.out, oneJob.out);
            EXPECT_EQ(many.err, oneJob.err);
            EXPECT_TRUE(Contents(target) == written);
            fs::remove_all(target);
        }
    }

    const EptOutcome noJobs = Run(command + " --jobs 0");
    EXPECT_EQ(noJobs.exitCode, 2);
    EXPECT_NE(noJobs.err.find("--jobs"), std::string::npos) << noJobs.err;
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
