// Nothing hangs: a FIFO where a file is expected is refused at once by every command that would read
// it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

class EptNoHangTest : public SquareCacheTest {};

TEST_F(EptNoHangTest, FifoIsNoFileToRead) {
    EptOutcome filled = Run("fill " + Quoted(obj) + " " + Quoted(cache));
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    const std::string saved = temp.File("sq.eptscene").string();
    const std::string fifoKey = temp.File("cache/sq_0001.ept").string();
    fs::remove(fifoKey);
    ASSERT_EQ(::mkfifo(fifoKey.c_str(), 0644), 0);
    const std::string fifoPc2 = temp.File("x.pc2").string();
    ASSERT_EQ(::mkfifo(fifoPc2.c_str(), 0644), 0);
    const std::string fifoScene = temp.File("scene.obj").string();
    ASSERT_EQ(::mkfifo(fifoScene.c_str(), 0644), 0);

    // Each under a time limit: exit 124 would mean it waited on the FIFO.
    const std::vector<std::string> commands = {
        "check " + Quoted(cache),
        "play " + Quoted(saved),
        "view " + Quoted(saved),
        "import " + Quoted(fifoPc2) + " " + Quoted(temp.File("imported").string()),
        "plugins --module " + Quoted(fifoPc2),
        "browse " + Quoted(saved) + " --key 1 --choose " + Quoted(fifoKey),
        "scene " + Quoted(fifoScene),
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const std::string line = "timeout 20 " + Quoted(EPT_EPT_PROGRAM) + " " + command + " >" +
                                 Quoted(temp.File("ept.out").string()) + " 2>" +
                                 Quoted(temp.File("ept.err").string()) + " </dev/null";
        const int status = std::system(line.c_str());
        const EptOutcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.ReadBytes("ept.out"),
                             temp.ReadBytes("ept.err")};
        EXPECT_NE(run.exitCode, 124) << "waited on the FIFO";
        EXPECT_NE(run.exitCode, 0) << run.err << run.out;
        // Playback words a key it cannot play as a degraded frame of its own kind.
        if (!command.starts_with("play ") && !command.starts_with("view ")) {
            EXPECT_NE((run.err + run.out).find("not a regular file"), std::string::npos)
                << run.err << run.out;
        }
    }
}

}  // namespace
