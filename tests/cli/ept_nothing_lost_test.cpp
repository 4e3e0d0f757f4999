// Nothing the user had is lost to an ept run: two objects that would write one file, a name that is
// no file name, output that would replace what the run reads, two commands changing one scene at
// once. Each refusal is one line, exit 1, and nothing written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

class EptNothingLostTest : public SquareCacheTest {
protected:
    // A saved scene of the OBJ text whose objects named in `animated` each have a track from cache.
    std::string AnimatedScene(const std::string& objText, const std::vector<std::string>& animated) {
        const std::string obj = temp.WriteBytes("scene.obj", objText).string();
        const std::string saved = temp.File("scene.eptscene").string();
        std::string from = obj;
        for (const std::string& name : animated) {
            EptOutcome filled = Run("fill " + Quoted(from) + " " + Quoted(cache) + " --object " +
                                    Quoted(name) + " -o " + Quoted(saved));
            EXPECT_EQ(filled.exitCode, 0) << filled.err;
            from = saved;
        }
        return saved;
    }
};

// Two animated objects whose names give one file: refused before anything is written, both named.
TEST_F(EptNothingLostTest, PlayRefusesTwoObjectsWritingOneFile) {
    struct Case {
        std::string first, second, format, file;
    };
    const Case cases[] = {
        {"part:1", "part_1", "pc2", "part_1.pc2"},
        {"part:1", "part_1", "mdd", "part_1.mdd"},
        // Objects of one OBJ file play back into one file a frame, unless one file each is asked for.
        {"part/1", "part_1", "obj --per-object", "part_1_0000.obj"},
        {"Twin", "Twin", "pc2", "Twin.pc2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second + " as " + c.format);
        const std::string scene = AnimatedScene(SquareObj(c.first) + SquareObj(c.second), {c.first});
        // The second object of a shared name is reached through a second fill of the first match
        // only when the names differ; two of one name get their tracks as one object and a copy.
        if (c.first != c.second) {
            EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache) + " --object " +
                                    Quoted(c.second) + " -o " + Quoted(scene));
            ASSERT_EQ(filled.exitCode, 0) << filled.err;
        } else {
            nlohmann::json saved = nlohmann::json::parse(temp.ReadBytes("scene.eptscene"));
            saved["objects"][1]["tracks"] = saved["objects"][0]["tracks"];
            temp.WriteBytes("scene.eptscene", saved.dump());
        }
        fs::remove_all(temp.File("out"));
        EptOutcome played = Run("play " + Quoted(scene) + " --format " + c.format + " --out " +
                                Quoted(temp.File("out").string()));
        EXPECT_EQ(played.exitCode, 1) << played.out << played.err;
        EXPECT_EQ(played.err, "ept: \"" + c.first + "\" and \"" + c.second + "\": both would be written to " +
                                  c.file + "; nothing written (rename one)\n");
        EXPECT_FALSE(temp.Exists("out")) << "the folder was made";
    }
}

// A NUL in a saved object's name would cut the file's path short: one line, nothing written.
TEST_F(EptNothingLostTest, PlayRefusesAnObjectNameHoldingNul) {
    const std::string scene = AnimatedScene(SquareObj("notes"), {"notes"});
    nlohmann::json saved = nlohmann::json::parse(temp.ReadBytes("scene.eptscene"));
    saved["objects"][0]["name"] = std::string("notes\0.pc2", 10);
    temp.WriteBytes("scene.eptscene", saved.dump());
    temp.WriteBytes("out/notes", "keep me");
    for (const char* format : {"obj", "pc2"}) {
        EptOutcome played = Run("play " + Quoted(scene) + " --format " + format + " --out " +
                                Quoted(temp.File("out").string()));
        EXPECT_EQ(played.exitCode, 1) << played.out;
        EXPECT_EQ(played.err,
                  "ept: \"notes\\0.pc2\": its name holds a NUL character, which no file "
                  "name can; nothing written\n");
        EXPECT_EQ(Entries(temp.File("out")), std::vector<std::string>{"notes"});
        EXPECT_EQ(temp.ReadBytes("out/notes"), "keep me");
    }
}

// Output that would replace a file the run reads: the scene itself, or a point file of a track.
TEST_F(EptNothingLostTest, PlayRefusesToReplaceWhatItReads) {
    // OBJ frames played into their own folder: the scene is frame 0 of its own object.
    temp.WriteBytes("frames/flag_0000.obj", SquareObj("flag"));
    temp.WriteBytes("frames/flag_0001.obj", SquareObj("flag"));
    const std::string frame0 = temp.File("frames/flag_0000.obj").string();
    EptOutcome own = Run("play " + Quoted(frame0) + " --cache " + Quoted(cache) + " --out " +
                         Quoted(temp.File("frames").string()));
    EXPECT_EQ(own.exitCode, 1) << own.out;
    EXPECT_NE(own.err.find("ept: " + frame0 + ": is " + frame0 +
                           ", the scene, which the command reads; nothing written (write elsewhere)\n"),
              std::string::npos)
        << own.err;
    EXPECT_EQ(temp.ReadBytes("frames/flag_0000.obj"), SquareObj("flag"));
    EXPECT_EQ(Entries(temp.File("frames")), (std::vector<std::string>{"flag_0000.obj", "flag_0001.obj"}));

    // A saved scene under the name of the PC2 file it would play into, the folder given by a
    // second name.
    const std::string saved = AnimatedScene(SquareObj("Sq"), {"Sq"});
    fs::rename(saved, temp.File("Sq.pc2"));
    fs::create_directory_symlink(temp.Path(), temp.File("alias"));
    const std::string before = temp.ReadBytes("Sq.pc2");
    EptOutcome pc2 = Run("play " + Quoted(temp.File("Sq.pc2").string()) + " --format pc2 --out " +
                         Quoted(temp.File("alias").string()));
    EXPECT_EQ(pc2.exitCode, 1) << pc2.out;
    EXPECT_EQ(pc2.err, "ept: " + temp.File("alias/Sq.pc2").string() + ": is " + temp.File("Sq.pc2").string() +
                           ", the scene, which the command reads; nothing written (write elsewhere)\n");
    EXPECT_EQ(temp.ReadBytes("Sq.pc2"), before);
}

// A file written over keeps its owner, group and permissions, and one of several names (hard
// links) is written in place, so that every name shows the new contents.
TEST_F(EptNothingLostTest, ReplacedFilesKeepOwnerAndLinks) {
    const std::string scene = AnimatedScene(SquareObj("Sq"), {"Sq"});
    const std::string play =
        "play " + Quoted(scene) + " --format pc2 --out " + Quoted(temp.File("out").string());
    ASSERT_EQ(Run(play).exitCode, 0);
    const fs::path pc2 = temp.File("out/Sq.pc2");
    struct stat status {};
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(pc2.c_str(), 1234, 5678), 0);
        ASSERT_EQ(::chmod(pc2.c_str(), 0640), 0);
        EptOutcome again = Run(play + " --frames 0:1");
        ASSERT_EQ(again.exitCode, 0) << again.err;
        ASSERT_EQ(::stat(pc2.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 5678u);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
    fs::create_hard_link(pc2, temp.File("linked.pc2"));
    ASSERT_EQ(::stat(pc2.c_str(), &status), 0);
    const ino_t inode = status.st_ino;
    EptOutcome linked = Run(play + " --frames 0:2");
    ASSERT_EQ(linked.exitCode, 0) << linked.err;
    ASSERT_EQ(::stat(pc2.c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(status.st_nlink, 2u);
    EXPECT_EQ(temp.ReadBytes("linked.pc2"), temp.ReadBytes("out/Sq.pc2"));
    EXPECT_EQ(temp.ReadBytes("linked.pc2").size(), 32u + 3 * 4 * 12) << "not the three frames just played";
}

// Two fills of one scene at once: each waits for the other, so the scene keeps every new track.
TEST_F(EptNothingLostTest, FillsAtOnceKeepEveryTrack) {
    const std::string scene = AnimatedScene(SquareObj("sq"), {"sq"});
    constexpr int Fills = 4;
    std::string command;
    for (int i = 0; i < Fills; ++i)
        command += Quoted(EPT_EPT_PROGRAM) + " fill " + Quoted(scene) + " " + Quoted(cache) + " >" +
                   Quoted(temp.File("fill" + std::to_string(i) + ".out").string()) + " 2>&1 & ";
    command += "wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < Fills; ++i)
        EXPECT_NE(temp.ReadBytes("fill" + std::to_string(i) + ".out").find("scene saved"), std::string::npos)
            << temp.ReadBytes("fill" + std::to_string(i) + ".out");
    const nlohmann::json saved = nlohmann::json::parse(temp.ReadBytes("scene.eptscene"));
    EXPECT_EQ(saved["objects"][0]["tracks"].size(), std::size_t{1 + Fills});
    EXPECT_FALSE(fs::exists(temp.File(".scene.eptscene.ept-lock"))) << "the lock file was left behind";
}

// A fill or browse started while another process holds the scene waits for it, then saves.
TEST_F(EptNothingLostTest, FillWaitsForTheSceneLock) {
    const std::string scene = AnimatedScene(SquareObj("sq"), {"sq"});
    const int fd = ::open(temp.File(".scene.eptscene.ept-lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::unlink(temp.File(".scene.eptscene.ept-lock").c_str());
        ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    EptOutcome filled = Run("fill " + Quoted(scene) + " " + Quoted(cache));
    const auto waited = std::chrono::steady_clock::now() - start;
    holder.join();
    EXPECT_EQ(filled.exitCode, 0) << filled.err;
    EXPECT_GE(waited, std::chrono::milliseconds(400)) << "the fill did not wait for the lock";
    EXPECT_NE(filled.out.find("the object has 2 point-cache tracks"), std::string::npos) << filled.out;
}

}  // namespace
