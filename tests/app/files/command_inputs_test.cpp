// Outputs compared with a command's inputs by the file itself: every second name of an input is
// caught, every other file is not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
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
    using app::InputRole;
    inputs.Add(scene.string(), InputRole::Scene);
    inputs.Add(key.string(), InputRole::TrackPointFile);
    inputs.Add(temp.File("in/./s.eptscene").string(), InputRole::SourceFile);  // the scene again
    inputs.Add(temp.File("in/missing.ept").string(), InputRole::CachePointFile);

    const struct {
        fs::path target;
        std::optional<InputRole> role;  // none: no input
    } cases[] = {
        {scene, InputRole::Scene},
        {temp.File("out/../in/s.eptscene"), InputRole::Scene},
        {temp.File("out/link.obj"), InputRole::Scene},
        {temp.File("out/mesh.pc2"), InputRole::TrackPointFile},
        {temp.File("out/folder/k_0000.ept"), InputRole::TrackPointFile},
        {temp.File("in/other.ept"), std::nullopt},
        {temp.File("in/missing.ept"), std::nullopt},
        {temp.File("out/new.obj"), std::nullopt},
        {temp.File("out"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        const app::CommandInputs::Input* input = inputs.WrittenBy(c.target.string());
        ASSERT_EQ(input != nullptr, c.role.has_value());
        if (input) {
            EXPECT_EQ(input->role, *c.role);
        }
        app::Problems problems;
        EXPECT_EQ(inputs.AllowWrite(c.target.string(), problems), !c.role);
        if (c.role) {
            ASSERT_EQ(problems.All().size(), 1u);
            EXPECT_EQ(problems.All()[0].kind, app::ProblemKind::OutputIsInput);
            EXPECT_EQ(problems.All()[0].Get(app::Name::Input), input->path);
        }
    }
    // A name the system would cut at its NUL reaches no file, not the one before the NUL.
    EXPECT_EQ(inputs.WrittenBy(scene.string() + std::string("\0x", 2)), nullptr);
    EXPECT_EQ(app::IdentityOf(scene.string() + std::string("\0", 1)), std::nullopt);
}

}  // namespace
