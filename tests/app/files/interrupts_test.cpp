// An interrupt ends the process as it would, and first undoes what its writes had under way: the
// temporary not yet renamed, the scene's lock file, renames not yet settled. A thread making a file
// when the interrupt lands in another thread is waited for, so its file is not missed.
#include <fcntl.h>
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

#include "app/files/interrupts.h"
#include "app/files/open_file.h"
#include "app/files/replacing_writer.h"
#include "app/files/scene_lock.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs work in a child process, which writes one byte to `ready` once it is where the signal is to
// land and then waits; sends the signal and answers the one the child ended by, or 0.
int InterruptChild(int signal, const std::function<void(int ready)>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        work(pipeEnds[1]);
        for (;;) ::pause();
    }
    ::close(pipeEnds[1]);
    char byte = 0;
    const bool ready = ::read(pipeEnds[0], &byte, 1) == 1;
    ::close(pipeEnds[0]);
    if (ready)
        ::kill(child, signal);
    else
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return ready && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void Ready(int ready) {
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(3);
}

TEST(InterruptsTest, WhatAWriteHadUnderWayIsUndoneAndTheProcessEndsByTheSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ept_test::TempDir temp;
        temp.WriteBytes("out/page.html", "old page");
        temp.WriteBytes("cache/w1.ept", "one");
        temp.WriteBytes("cache/w2.ept", "two");
        const std::string scene = temp.File("s.eptscene").string();
        EXPECT_EQ(
            InterruptChild(signal,
                           [&](int ready) {
                               app::ReplacingWriter page;
                               if (!page.Open(temp.File("out/page.html").string())) ::_exit(3);
                               page.Write("new", 3);
                               app::SceneLock lock;
                               std::string error;
                               if (!lock.Acquire(scene, error)) ::_exit(3);
                               for (const char* n : {"1", "2"}) {
                                   app::InterruptSafe safe;
                                   const std::string from = temp.File(std::string("cache/w") + n + ".ept");
                                   const std::string to = temp.File(std::string("cache/w_000") + n + ".ept");
                                   if (::rename(from.c_str(), to.c_str()) != 0) ::_exit(3);
                                   app::RenameBackOnInterrupt(from, to);
                               }
                               Ready(ready);
                           }),
            signal);
        EXPECT_EQ(ept_test::Entries(temp.File("out")), std::vector<std::string>{"page.html"});
        EXPECT_EQ(temp.ReadBytes("out/page.html"), "old page");
        EXPECT_EQ(ept_test::Entries(temp.Path()), (std::vector<std::string>{"cache", "out"}))
            << "no lock file";
        EXPECT_EQ(ept_test::Entries(temp.File("cache")), (std::vector<std::string>{"w1.ept", "w2.ept"}));
    }
}

TEST(InterruptsTest, AnInterruptInOneThreadWaitsForAFileAnotherThreadIsMaking) {
    ept_test::TempDir temp;
    const std::string made = temp.File("made.partial").string();
    EXPECT_EQ(InterruptChild(SIGTERM,
                             [&](int ready) {
                                 std::thread maker([&] {
                                     app::BeginHostThread();
                                     app::InterruptSafe safe;
                                     const int fd = app::OpenFile(made, O_WRONLY | O_CREAT | O_EXCL);
                                     Ready(ready);
                                     // The signal lands in the other thread meanwhile.
                                     std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                     app::RemoveOnInterrupt(made);
                                     ::close(fd);
                                 });
                                 maker.join();
                             }),
              SIGTERM);
    EXPECT_EQ(ept_test::Entries(temp.Path()), std::vector<std::string>{});
}

TEST(InterruptsTest, WhatIsSettledIsNoLongerUndone) {
    ept_test::TempDir temp;
    const std::string kept = temp.WriteBytes("kept.ept", "k").string();
    EXPECT_EQ(InterruptChild(SIGINT,
                             [&](int ready) {
                                 app::ForgetOnInterrupt(app::RemoveOnInterrupt(kept));
                                 app::ForgetOnInterrupt(0);
                                 Ready(ready);
                             }),
              SIGINT);
    EXPECT_EQ(ept_test::Entries(temp.Path()), std::vector<std::string>{"kept.ept"});
}

}  // namespace
