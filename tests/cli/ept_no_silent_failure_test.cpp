// No failure reported as success: a track sent to another folder by the file search, standard output
// that cannot be written, the module out of memory, frame counts past what a playback takes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Puts ept in situations where it could fail quietly and checks that its exit code and standard
// error tell of them. The fixture saves a playable scene, which the tests then spoil by moving
// cache files, overstating a point count or pushing the end of a sequence far out. RunTo stands in
// for Run where standard output itself must be broken. Count finds each occurrence of a text, so
// that a test can ask for a message exactly once, not merely at least once.
std::size_t Count(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

class EptNoSilentFailureTest : public SquareCacheTest {
protected:
    void SetUp() override {
        SquareCacheTest::SetUp();
        scene = Fill();
    }

    // ept with standard output sent where `redirect` says (a shell redirection).
    EptOutcome RunTo(const std::string& arguments, const std::string& redirect) {
        // Standard error goes to a file of its own, so the message can still be read when standard
        // output is full or closed.
        const std::string command = Quoted(EPT_EPT_PROGRAM) + " " + arguments + " " + redirect + " 2>" +
                                    Quoted(temp.File("ept.err").string()) + " </dev/null";
        // std::system gives a wait status, not an exit code. A run ended by a signal becomes -1,
        // which matches no expected code.
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", temp.ReadBytes("ept.err")};
    }

    std::string scene;
};

TEST_F(EptNoSilentFailureTest, FileSearchSwitchingFoldersIsToldOnce) {
    fs::remove(temp.File("cache/sq_0001.ept"));
    temp.WriteBytes("old/sq_0001.ept", SquarePointFile(10));
    temp.WriteBytes("old/sq_0002.ept", SquarePointFile(20));
    EptOutcome played = Run("play " + Quoted(scene));
    // Frames from another folder than the track's: told once, and not a whole playback.
    EXPECT_EQ(played.exitCode, 1);
    EXPECT_EQ(Count(played.err, "ept: sq_0001.ept: not in its track's folder; the file search found it in " +
                                    temp.File("old").string() + ", which the track now plays from\n"),
              1u)
        << played.err;
    EXPECT_EQ(Count(played.err, "file search"), 1u) << played.err;
}

TEST_F(EptNoSilentFailureTest, StandardOutputThatCannotBeWrittenFails) {
    const std::vector<std::string> commands = {
        "scene --json " + Quoted(scene),
        "check --json " + Quoted(cache),
        "plugins",
        "convert " + Quoted(temp.Path().string()) + " " + Quoted(temp.File("converted").string()),
        // Help and version are output as any other: asked for and not given is no success.
        "--help",
        "--version",
        "view --help",
    };
    struct Sink {
        const char* redirect;
        const char* reason;
    };
    for (const Sink& sink :
         {Sink{">/dev/full", "No space left on device"}, Sink{">&-", "Bad file descriptor"}}) {
        for (const std::string& command : commands) {
            SCOPED_TRACE(command + " " + sink.redirect);
            EptOutcome run = RunTo(command, sink.redirect);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, std::string("ept: standard output: cannot write: ") + sink.reason + "\n");
        }
    }
}

TEST_F(EptNoSilentFailureTest, AFileAnnouncingFarMoreThanItHoldsFailsTheCommandAndCostsNothing) {
    // 16 bytes announcing 2^31 - 1 points: the module asks no memory for points the file does not
    // hold, and the frames that needed them fail the command.
    temp.WriteBytes("cache/sq_0001.ept", SquarePointFile(0, 2147483647, 1));
    EptOutcome played = Run("play " + Quoted(scene));
    EXPECT_EQ(played.exitCode, 1) << played.out;
    EXPECT_EQ(played.err.find("NO MEMORY"), std::string::npos) << played.err;
    EXPECT_EQ(Count(played.err, "sq_0001.ept"), 1u) << played.err;
    EXPECT_NE(played.err.find("sq_0001.ept: announces 2147483647 points, holds 1:"), std::string::npos)
        << played.err;
}

TEST_F(EptNoSilentFailureTest, FrameCountsPastThePlaybacksReachAreRefused) {
    // A sequence whose end the saved scene puts far out.
    const auto sceneEndingAt = [&](double seconds, const std::string& name) {
        nlohmann::json saved = nlohmann::json::parse(temp.ReadBytes("sq.eptscene"));
        saved["objects"][0]["tracks"][0]["sequences"][0]["end"] = {seconds, 1.0};
        return temp.WriteBytes(name, saved.dump()).string();
    };
    const std::string far = sceneEndingAt(3e38, "far.eptscene");
    const std::string longScene = sceneEndingAt(1e5, "long.eptscene");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"play " + Quoted(scene) + " --step 1e-300", 2,
         "ept: play: frames 0 to 2 at step 1e-300: 2e+300 frames, more than the 2147483647 one playback "
         "takes "
         "(give --frames or --step) (see ept play --help)\n"},
        {"play " + Quoted(scene) + " --frames 0:1e300", 2,
         "ept: play: frames 0 to 1e+300 at step 1: 1e+300 frames, more than the 2147483647 one playback "
         "takes "
         "(give --frames or --step) (see ept play --help)\n"},
        {"play " + Quoted(far), 2,
         "ept: play: frames 0 to 9e+39 at step 1: 9e+39 frames, more than the 2147483647 one playback takes "
         "(give --frames or --step) (see ept play --help)\n"},
        {"play " + Quoted(longScene), 1,
         "ept: " + longScene +
             ": its point-cache tracks give 3e+06 frames to play (frames 0 to 3e+06 at --step "
             "1), more than 1000000; give --frames FIRST:LAST to play them\n"},
        {"play " + Quoted(longScene) + " --frames 0:2", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EptOutcome played = Run(c.arguments);
        EXPECT_EQ(played.exitCode, c.exitCode) << played.out;
        EXPECT_EQ(played.err, c.err);
    }
}

}  // namespace
