// No command writes over a file it reads, under whatever name the output reaches it: by name, through
// "..", a symbolic link or a hard link. Each is refused in one line naming both, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

// Every file under folder with its bytes, but for ept's own output.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    // Keyed by full path, so comparing two of these maps shows a file added, removed or changed.
    // Hard links come in as files of their own, each under its own name.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // is_regular_file follows a symbolic link, so the second test is what leaves links out.
        // The file behind a link in this folder is still listed under its own path.
        if (entry.is_regular_file() && !entry.is_symlink() && name != "ept.out" && name != "ept.err")
            files[entry.path().string()] = ReadFileBytes(entry.path());
    }
    return files;
}

class EptOutputsInputsTest : public SquareCacheTest {};

TEST_F(EptOutputsInputsTest, AnOutputThatIsAnInputIsRefusedAndNothingWritten) {
    const std::string scene = Fill();
    // The second key's file, which the commands read through the track or through --cache rather
    // than by name on the command line.
    const std::string key = cache + "/sq_0001.ept";
    temp.MakeFolder("out");
    fs::create_symlink(scene, temp.File("out/page.html"));
    fs::create_symlink(obj, temp.File("out/mesh.eptscene"));
    // A hard link has no target to resolve, so only the identity of the file, not its path, shows
    // that this name is the key's file.
    fs::create_hard_link(key, temp.File("out/key.eptscene"));
    temp.MakeFolder("frames");
    WriteFileBytes(temp.File("frames/sq_0001.obj"), SquareObj());
    // Converting frames into its own folder names the output sq_0001.ept, and this link leads that
    // name back to the OBJ frame being read.
    fs::create_symlink(temp.File("frames/sq_0001.obj"), temp.File("frames/sq_0001.ept"));
    const std::string frames = temp.File("frames").string();
    temp.MakeFolder("played");
    // OBJ frames count from 0, so this name belongs to the second frame played. Sq_0000.obj is
    // free, and a program that checked each file just before writing it would already have left
    // that one behind.
    fs::create_symlink(scene, temp.File("played/Sq_0001.obj"));
    fs::create_hard_link(key, temp.File("played/Sq.pc2"));
    const std::string played = temp.File("played").string();
    // A whole scene under the suffix of a point file, so export gets a scene that its name does
    // not announce.
    const std::string savedAsPoints = temp.WriteBytes("saved.ept", ReadFileBytes(scene)).string();
    const struct {
        const char* what;
        std::string arguments;
        std::string output;  // named in the line
        std::string input;   // the file it is, as the line names it
    } cases[] = {
        {"view over its scene", "view " + Quoted(scene) + " -o " + Quoted(scene), scene, scene},
        {"view over a key's file", "view " + Quoted(scene) + " -o " + Quoted(key), key, key},
        {"view through ..", "view " + Quoted(scene) + " -o " + Quoted(cache + "/../sq.eptscene"),
         cache + "/../sq.eptscene", scene},
        {"view through a link", "view " + Quoted(scene) + " -o " + Quoted(temp.File("out/page.html")),
         temp.File("out/page.html"), scene},
        {"view over a --cache file",
         "view " + Quoted(obj) + " --cache " + Quoted(cache) + " -o " + Quoted(key), key, key},
        {"fill over a key's file", "fill " + Quoted(obj) + " " + Quoted(cache) + " -o " + Quoted(key), key,
         key},
        {"fill over its OBJ file", "fill " + Quoted(obj) + " " + Quoted(cache) + " -o " + Quoted(obj), obj,
         obj},
        {"fill through a link to its OBJ file",
         "fill " + Quoted(obj) + " " + Quoted(cache) + " -o " + Quoted(temp.File("out/mesh.eptscene")),
         temp.File("out/mesh.eptscene"), obj},
        {"fill through a hard link to a key's file",
         "fill " + Quoted(scene) + " " + Quoted(cache) + " -o " + Quoted(temp.File("out/key.eptscene")),
         temp.File("out/key.eptscene"), key},
        {"export over its scene, a saved scene named as a point file",
         "export " + Quoted(savedAsPoints) + " -o " + Quoted(savedAsPoints), savedAsPoints, savedAsPoints},
        {"play through a link to the scene", "play " + Quoted(scene) + " --out " + Quoted(played),
         played + "/Sq_0001.obj", scene},
        {"play through a hard link to a key's file",
         "play " + Quoted(scene) + " --format pc2 --out " + Quoted(played), played + "/Sq.pc2", key},
        {"convert through a link to a frame", "convert " + Quoted(frames) + " " + Quoted(frames),
         frames + "/sq_0001.ept", frames + "/sq_0001.obj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each case, so a file changed by one case is reported there and not
        // again in those after it.
        const auto before = Contents(temp.Path());
        const EptOutcome refused = Run(c.arguments);
        EXPECT_EQ(refused.exitCode, 1);
        // The output is looked for as it was typed, such as cache/../sq.eptscene, and the input
        // under its own name, so the two differ when a link or .. lies between them.
        EXPECT_NE(refused.err.find("ept: " + c.output + ": is "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.input + ", "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("which the command reads; nothing written"), std::string::npos)
            << refused.err;
        // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of
        // every file.
        EXPECT_TRUE(Contents(temp.Path()) == before) << "a file was written";
    }
    // Saving a saved scene over itself is what fill does by default, and stays so.
    EXPECT_EQ(Run("fill " + Quoted(scene) + " " + Quoted(cache)).exitCode, 0);
}

}  // namespace
