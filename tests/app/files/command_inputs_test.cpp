// Outputs compared with a command's inputs by the file itself: every second name of an input is
// caught, every other file is not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/files/command_inputs.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandInputsTest, AnInputIsFoundUnderEveryNameThatReachesIt) {
    ept_test::TempDir temp;
    const fs::path scene = temp.WriteBytes("in/s.eptscene", "{}");
    const fs::path key = temp.WriteBytes("in/k_0000.ept", "key");
    temp.WriteBytes("in/other.ept", "other");
    temp.MakeFolder("out");
    fs::create_symlink(scene, temp.File("out/link.obj"));
    fs::create_hard_link(key, temp.File("out/mesh.pc2"));
    fs::create_symlink(temp.File("in"), temp.File("out/folder"));

    app::CommandInputs inputs;
    inputs.Add(scene.string(), "the scene");
    inputs.Add(key.string(), "a key's point file");
    inputs.Add(temp.File("in/./s.eptscene").string(), "the scene again");
    inputs.Add(temp.File("in/missing.ept").string(), "nothing");

    const struct {
        fs::path target;
        const char* role;  // null: no input
    } cases[] = {
        {scene, "the scene"},
        {temp.File("out/../in/s.eptscene"), "the scene"},
        {temp.File("out/link.obj"), "the scene"},
        {temp.File("out/mesh.pc2"), "a key's point file"},
        {temp.File("out/folder/k_0000.ept"), "a key's point file"},
        {temp.File("in/other.ept"), nullptr},
        {temp.File("in/missing.ept"), nullptr},
        {temp.File("out/new.obj"), nullptr},
        {temp.File("out"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        const app::CommandInputs::Input* input = inputs.WrittenBy(c.target.string());
        ASSERT_EQ(input != nullptr, c.role != nullptr);
        if (input) {
            EXPECT_EQ(input->role, c.role);
        }
    }
    // A name the system would cut at its NUL reaches no file, not the one before the NUL.
    EXPECT_EQ(inputs.WrittenBy(scene.string() + std::string("\0x", 2)), nullptr);
    EXPECT_EQ(app::IdentityOf(scene.string() + std::string("\0", 1)), std::nullopt);
}

}  // namespace
