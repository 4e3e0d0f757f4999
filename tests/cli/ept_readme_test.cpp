// The README's examples of the ept command line run as written: every ```sh block made of ept
// command lines alone runs in a fresh folder holding the files the examples name, each line must
// exit 0, and what its comment shows must be so: the files named are there, the quoted lines said.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;
using ept_test::Quoted;
using ept_test::ReadFileBytes;

// The blocks of README.md fenced as sh whose every line is an ept command, without placeholders
// (a synopsis names SCENE or [--option]).
std::vector<std::vector<std::string>> EptBlocks() {
    const std::string readme = ReadFileBytes(fs::path(EPT_SOURCE_DIR) / "README.md");
    std::vector<std::vector<std::string>> blocks;
    const std::regex fence("```sh\n([^`]*)```");
    const std::regex placeholder("[A-Z]{3,}|\\[");
    for (std::sregex_iterator it(readme.begin(), readme.end(), fence), end; it != end; ++it) {
        std::vector<std::string> lines;
        bool runnable = true;
        const std::string body = (*it)[1];
        for (std::size_t at = 0, next; at < body.size(); at = next + 1) {
            next = body.find('\n', at);
            const std::string line = body.substr(at, next - at);
            const std::string command = line.substr(0, line.find('#'));
            runnable = runnable && line.starts_with("ept ") && !std::regex_search(command, placeholder);
            lines.push_back(line);
        }
        if (runnable && !lines.empty()) blocks.push_back(lines);
    }
    return blocks;
}

void PutBigEndian(std::string& bytes, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(word >> shift & 0xFF));
}

std::string FrameWithTwoObjects(int frame) {
    const std::string z = std::to_string(frame);
    return "o Body\nv 0 0 0\nv 1 0 " + z + "\nv 0 1 0\nf 1 2 3\no Prop\nv 5 5 5\nv 6 5 5\nv 5 6 " + z +
           "\nv 6 6 " + z + "\nf 4 5 6\nf 5 7 6\n";
}

class EptReadmeTest : public ept_test::HostTest {
protected:
    // The files the examples start from: OBJ frames holding two objects, a mesh and an MDD cache of
    // it at 24 frames a second from frame 1, as another package writes one.
    void WriteExampleFiles(const std::string& folder) {
        for (int frame = 1; frame <= 3; ++frame)
            temp.WriteBytes(folder + "/frames/walk_000" + std::to_string(frame) + ".obj",
                            FrameWithTwoObjects(frame));
        temp.WriteBytes(folder + "/walk.obj", "o walk\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        std::string mdd;
        PutBigEndian(mdd, 3);
        PutBigEndian(mdd, 3);
        for (int frame = 1; frame <= 3; ++frame)
            PutBigEndian(mdd, std::bit_cast<uint32_t>(static_cast<float>(frame / 24.0)));
        for (int frame = 1; frame <= 3; ++frame)
            for (float value : {0.f, 0.f, 0.f, 1.f, 0.f, 0.25f * frame, 0.f, 1.f, 0.5f})
                PutBigEndian(mdd, std::bit_cast<uint32_t>(value));
        temp.WriteBytes(folder + "/walk.mdd", mdd);
    }

    // Runs a README line in folder; what it printed, both streams, goes to said.
    int RunLine(const std::string& folder, const std::string& line, std::string& said) {
        const std::string command = "cd " + Quoted(temp.File(folder).string()) + " && " +
                                    Quoted(EPT_EPT_PROGRAM) + line.substr(3) + " >" +
                                    Quoted(temp.File("said").string()) + " 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        said = temp.ReadBytes("said");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(EptReadmeTest, TheCommandLineExamplesRunAsWritten) {
    const std::vector<std::vector<std::string>> blocks = EptBlocks();
    // Frames of several objects, a cache there and back, and glTF from the demo's scene; a new block
    // needs its files here.
    ASSERT_EQ(blocks.size(), 3u) << "a README block of ept lines that this test does not know";
    const std::regex namedFile("[\\w./]+\\.(ept|obj|mdd|pc2|glb)\\b");
    const std::regex quoted("\"([^\"]+)\"");
    std::string cacheFolder;  // where the cache goes there and back
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::string folder = "block" + std::to_string(b);
        WriteExampleFiles(folder);
        if (blocks[b].front().starts_with("ept import walk.mdd")) cacheFolder = folder;
        for (const std::string& written : blocks[b]) {
            SCOPED_TRACE(written);
            const std::size_t hash = written.find('#');
            const std::string line = written.substr(0, hash);
            const std::string comment = hash == std::string::npos ? "" : written.substr(hash);
            std::string said;
            ASSERT_EQ(RunLine(folder, line, said), 0) << said;
            for (std::sregex_iterator it(comment.begin(), comment.end(), namedFile), end; it != end; ++it)
                EXPECT_TRUE(temp.Exists(folder + "/" + it->str())) << it->str() << " not written";
            for (std::sregex_iterator it(comment.begin(), comment.end(), quoted), end; it != end; ++it)
                EXPECT_NE(said.find((*it)[1].str()), std::string::npos) << (*it)[1] << " not said:\n" << said;
        }
    }
    // "the MDD's times, as they were": the cache comes back byte for byte.
    ASSERT_FALSE(cacheFolder.empty()) << "no block imports walk.mdd";
    EXPECT_EQ(temp.ReadBytes(cacheFolder + "/played/walk.mdd"), temp.ReadBytes(cacheFolder + "/walk.mdd"));
}

}  // namespace
