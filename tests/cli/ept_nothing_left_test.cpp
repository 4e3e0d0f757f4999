// Nothing left behind by an interrupted write: SIGINT and SIGTERM remove the temporaries of the
// run; a killed writer's temporaries are listed by ept check and removed by the next command that
// writes into their folder, while a running writer's are never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".ept-partial-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

class EptNothingLeftTest : public SquareCacheTest {
protected:
    void SetUp() override {
        SquareCacheTest::SetUp();
        scene = Fill();
        out = temp.MakeFolder("out");
    }

    // A play that writes Sq.pc2 into out for far longer than the test waits, started once its
    // temporary is there.
    pid_t StartLongWrite() {
        const pid_t pid =
            StartEpt({"play", scene, "--format", "pc2", "--out", out.string(), "--frames", "0:1000000000"});
        EXPECT_GT(pid, 0);
        const auto own = [&] {
            for (const std::string& name : Temporaries(out))
                if (name.find("-partial-" + std::to_string(pid) + "-") != std::string::npos) return true;
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!own() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(own()) << "the writer made no temporary";
        return pid;
    }

    // Sends the signal and answers the one the process ended by, or 0.
    static int Stop(pid_t pid, int signal) {
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    std::string scene;
    fs::path out;
};

TEST_F(EptNothingLeftTest, InterruptedWriterRemovesItsTemporary) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t writer = StartLongWrite();
        EXPECT_EQ(Stop(writer, signal), signal);
        EXPECT_EQ(Temporaries(out), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(out / "Sq.pc2"));
    }
}

TEST_F(EptNothingLeftTest, KilledWritersTemporaryIsListedThenRemovedByTheNextWrite) {
    const pid_t killed = StartLongWrite();
    const std::vector<std::string> left = Temporaries(out);
    EXPECT_EQ(Stop(killed, SIGKILL), SIGKILL);
    ASSERT_EQ(Temporaries(out), left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".Sq.pc2.ept-partial-" + std::to_string(killed) + "-"), std::string::npos)
        << left[0];

    // ept check names it, as a note that changes nothing of what plays.
    EptOutcome checked = Run("check --json " + Quoted(out.string()));
    EXPECT_NE(checked.out.find("\"leftover-temporary\""), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("process " + std::to_string(killed) + ", no longer running"),
              std::string::npos)
        << checked.out;

    // A running writer's temporary stays while another command writes beside it; the killed one's goes.
    const pid_t running = StartLongWrite();
    const std::vector<std::string> both = Temporaries(out);
    ASSERT_EQ(both.size(), 1u) << "the writer's start removed the killed one's temporary";
    EptOutcome beside = Run("play " + Quoted(scene) + " --format mdd --out " + Quoted(out.string()));
    EXPECT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(Temporaries(out), both);
    EXPECT_EQ(Stop(running, SIGTERM), SIGTERM);
    EXPECT_EQ(Temporaries(out), std::vector<std::string>{});
}

}  // namespace
