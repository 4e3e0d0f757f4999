// ept renumber renames only what will then play in order, quotes every name it prints, takes OBJ
// frames along, and renames all or nothing whatever ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;
using Names = std::set<std::string>;

Names NamesIn(const fs::path& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class EptRenumberTest : public EptTest {
protected:
    fs::path Folder(const std::string& name, const std::vector<std::string>& files) {
        const fs::path folder = temp.MakeFolder(name);
        for (const std::string& file : files) WriteFileBytes(folder / file, SquarePointFile(0));
        return folder;
    }
};

// Each of these would be renamed and still not play in numeric order: refused, nothing renamed.
TEST_F(EptRenumberTest, WhatWouldStillNotPlayInOrderIsRefused) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::string line;  // the first line, after "ept: <folder>"
    } cases[] = {
        {"a number that repeats with a file already named so",
         {"w1.ept", "w2.ept", "w_1.ept"},
         ": point files w_0001.ept and w_1.ept would have one number, 1, and the track filler plays "
         "such files in an order of its own; rename one first\n"},
        {"a number the filler reads clamped",
         {"w1.ept", "w12345678901.ept"},
         "/w12345678901.ept: would become w_12345678901.ept, whose number the track filler reads as "
         "2147483647, not as 12345678901\n"},
        {"OBJ frames that would convert to one number",
         {"walk1.obj", "walk01x.obj", "walk_01.obj"},
         ": OBJ frames walk_0001.obj and walk_01.obj would have one number, 1, and the track filler plays "
         "such files in an order of its own; rename one first\n"},
        {"a new name too long for a file name",
         {std::string(249, 'w') + "1.ept"},
         "/" + std::string(249, 'w') + "1.ept: would become " + std::string(249, 'w') +
             "_0001.ept, too long for a file name (255 bytes at most)\n"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = Folder("case" + std::to_string(round++), c.files);
        const Names before = NamesIn(folder);
        const EptOutcome refused = Run("renumber " + Quoted(folder.string()));
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1), "ept: " + folder.string() + c.line);
        EXPECT_NE(refused.err.find(folder.string() + ": nothing renamed\n"), std::string::npos)
            << refused.err;
        EXPECT_EQ(NamesIn(folder), before);
    }
}

// A name holding a line break would forge a line of its own; it is shown quoted, as everywhere.
TEST_F(EptRenumberTest, NamesArePrintedQuotedWhereTheyHoldControlCharacters) {
    const fs::path folder = Folder("odd", {"w\n1.ept", "w\n2.ept"});
    const EptOutcome renamed = Run("renumber " + Quoted(folder.string()));
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err;
    EXPECT_EQ(renamed.out,
              "\"w\\n1.ept\" -> \"w\\n_0001.ept\"\n\"w\\n2.ept\" -> \"w\\n_0002.ept\"\n" + folder.string() +
                  ": renamed 2 point files; the track filler plays them in their numeric order\n");
    EXPECT_EQ(NamesIn(folder), (Names{"w\n_0001.ept", "w\n_0002.ept"}));
}

// Frames exported as NAME<digits>.obj are renamed as the point files are, so that they convert to
// point files the filler plays in order; a later convert has nothing to warn of.
TEST_F(EptRenumberTest, ObjFramesAreRenamedAlongWithPointFiles) {
    const fs::path frames = temp.MakeFolder("frames");
    for (const char* frame : {"wave1.obj", "wave2.obj", "wave10.obj"})
        WriteFileBytes(frames / frame, SquareObj());
    WriteFileBytes(frames / "wave3.ept", SquarePointFile(3));
    const EptOutcome renamed = Run("renumber " + Quoted(frames.string()));
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err;
    EXPECT_NE(renamed.out.find("wave10.obj -> wave_0010.obj\n"), std::string::npos) << renamed.out;
    EXPECT_NE(renamed.out.find(": renamed 1 point file and 3 OBJ frames;"), std::string::npos) << renamed.out;
    EXPECT_EQ(NamesIn(frames), (Names{"wave_0001.obj", "wave_0002.obj", "wave_0003.ept", "wave_0010.obj"}));

    const EptOutcome converted = Run("convert " + Quoted(frames.string()) + " " + Quoted(temp.File("cache")));
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
}

// Interrupted at any moment, renumber leaves every name old or every name new; killed outright, it
// leaves its journal, and the next command on the folder gives the old names back.
TEST_F(EptRenumberTest, InterruptedOrKilledItRenamesAllOrNothing) {
    constexpr int Files = 2000;
    std::vector<std::string> files;
    for (int i = 1; i <= Files; ++i) files.push_back("w" + std::to_string(i) + ".ept");
    const Names old(files.begin(), files.end());
    Names renamed;
    for (int i = 1; i <= Files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "w_%04d.ept", i);
        renamed.insert(name);
    }
    const fs::path folder = Folder("many", files);
    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        const int signal = round % 3 == 2 ? SIGKILL : round % 3 == 1 ? SIGTERM : SIGINT;
        SCOPED_TRACE(std::to_string(round) + ": " + strsignal(signal));
        const pid_t pid = StartEpt({"renumber", folder.string()});
        ASSERT_GT(pid, 0);
        // Past the journal and into the renames, mostly.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto running = [pid] {
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == 0;
        };
        while (!fs::exists(folder / ".ept-renames") && std::chrono::steady_clock::now() < deadline &&
               running())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 4)));
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        interrupted += WIFSIGNALED(status);
        if (signal == SIGKILL && fs::exists(folder / ".ept-renames")) {
            // Any command on the folder settles it first: here a check.
            Run("check " + Quoted(folder.string()));
        }
        const Names now = NamesIn(folder);
        EXPECT_TRUE(now == old || now == renamed) << now.size() << " names, " << *now.begin();
        // Back to the old names for the next round.
        if (now == renamed)
            for (int i = 1; i <= Files; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "w_%04d.ept", i);
                fs::rename(folder / name, folder / ("w" + std::to_string(i) + ".ept"));
            }
    }
    EXPECT_GT(interrupted, 0) << "every run ended before its signal";
}

}  // namespace
