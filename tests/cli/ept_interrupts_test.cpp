// ept interrupted by SIGINT or SIGTERM while it holds a scene's lock or writes with read-ahead
// threads running: it ends by the signal and leaves no lock file and no temporary behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Starts ept with words, waits until ready() or it ends, then sends the signal after `delay`;
// answers whether the signal ended it.
bool Interrupt(std::vector<std::string> words, int signal, const std::function<bool()>& ready,
               std::chrono::microseconds delay) {
    const pid_t pid = StartEpt(words);
    EXPECT_GT(pid, 0);
    const auto running = [pid] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready() && running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    std::this_thread::sleep_for(delay);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

class EptInterruptsTest : public SquareCacheTest {};

TEST_F(EptInterruptsTest, AScenesLockFileGoesWithTheCommandThatHeldIt) {
    // Enough point files that the fill's look at the folder takes a while after the lock is taken.
    const fs::path many = temp.MakeFolder("many");
    for (int i = 0; i < 3000; ++i)
        WriteFileBytes(many / ("sq_" + std::to_string(i) + ".ept"), SquarePointFile(0));
    const std::string scene = Fill();
    const fs::path lock = temp.File(".sq.eptscene.ept-lock");
    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        const int signal = round % 2 ? SIGTERM : SIGINT;
        SCOPED_TRACE(std::to_string(round) + ": " + strsignal(signal));
        const std::vector<std::string> words =
            round % 3 == 2
                ? std::vector<std::string>{"browse", scene, "--sequence", "--choose", many.string()}
                : std::vector<std::string>{"fill", scene, many.string(), "--force"};
        interrupted += Interrupt(
            words, signal, [&] { return fs::exists(lock); }, std::chrono::microseconds(300 * (round % 4)));
        EXPECT_EQ(LeftBehind(temp.Path()), std::vector<std::string>{});
        EXPECT_EQ(ReadFileBytes(scene).rfind("{", 0), 0u) << "the scene is whole, old or new";
    }
    EXPECT_GT(interrupted, 0) << "every run ended before its signal";
}

TEST_F(EptInterruptsTest, AConversionWithReadAheadThreadsLeavesNoTemporary) {
    const fs::path frames = temp.MakeFolder("frames");
    std::string frame;
    for (int i = 0; i < 20000; ++i) frame += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 0; i < 40; ++i)
        WriteFileBytes(frames / ("walk_" + std::to_string(1000 + i) + ".obj"),
                       "o A\n" + frame + "o B\n" + frame);
    int interrupted = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const fs::path target = temp.File("target" + std::to_string(round));
        interrupted += Interrupt(
            {"convert", frames.string(), target.string(), "--all-objects", "--jobs", "8"}, SIGTERM,
            [&] { return fs::exists(target / "B"); }, std::chrono::microseconds(2000 * round));
        EXPECT_EQ(LeftBehind(target.parent_path()), std::vector<std::string>{});
    }
    EXPECT_GT(interrupted, 0) << "every run ended before its signal";
}

}  // namespace
