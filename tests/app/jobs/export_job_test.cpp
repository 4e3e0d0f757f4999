// `ept export` as a job against the built module: which object becomes active, what the chooser is
// answered, and the lines that tell the user what the module wrote or why it wrote nothing.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/files/faults.h"
#include "app/jobs/export_job.h"
#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/messages.h"
#include "app/words/made.h"
#include "tests/support/module_fixture.h"

namespace {

namespace scene = app::scene;
using app::jobs::ExportRequest;

// A type that is neither mesh nor group. The expected error below spells the number out, so the
// two must change together.
constexpr int32_t LightType = 5200;

// What a user of the command would see: the exit code, a line for each written file in out, and
// the problems in err.
struct Outcome {
    int exitCode;
    std::string out, err;
};

// A scene of Cube (3 points), Body (a group of Arm, Light and Leg), Flat (no points), Spare (1 point).
class ExportJobTest : public ModuleTest {
protected:
    // The order of the objects matters: Cube comes first and so is what an export without a name
    // takes, while Leg is found only by going down into Body.
    void SetUp() override {
        ModuleTest::SetUp();
        document = scene::CreateDocument(temp.File("scene.obj").string());
        Add(nullptr, EPT_OBJECT_MESH, "Cube", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        EptObject* body = Add(nullptr, EPT_OBJECT_GROUP, "Body");
        Add(body, EPT_OBJECT_MESH, "Arm", {{1, 1, 1}});
        Add(body, LightType, "Light");
        Add(body, EPT_OBJECT_MESH, "Leg", {{2, 2, 2}, {3, 3, 3}});
        Add(nullptr, EPT_OBJECT_MESH, "Flat");
        Add(nullptr, EPT_OBJECT_MESH, "Spare", {{5, 5, 5}});
    }

    // Without points the object is made empty, which is how Flat and the groups come about.
    EptObject* Add(EptObject* parent, int32_t type, std::string name, std::vector<EptPoint> points = {}) {
        return scene::AddObject(document, parent, type, std::move(name), std::move(points));
    }

    // Runs the job and gathers its lines. The scene's name is always set to "scene.obj" here, so
    // callers leave the first field empty and the expected errors need no temporary path. The exit
    // code is taken after the job, once its problems have been told.
    Outcome Export(ExportRequest request) {
        request.scene = "scene.obj";
        std::ostringstream out, err;
        app::Problems problems = app::cli::TellingProblems(nullptr, err);
        for (const app::jobs::WrittenPointFile& file : app::jobs::Export(document, request, problems).written)
            out << app::words::WrittenLine(file) << "\n";
        return {app::cli::ExitCode(problems), out.str(), err.str()};
    }

    std::string Out(const std::string& name) const { return temp.File(name).string(); }

    EptDocument* document = nullptr;
};

TEST_F(ExportJobTest, TheNamedObjectIsExportedAndEveryFileIsTold) {
    struct Case {
        const char* what;
        std::optional<std::string> object;
        bool all;
        std::string output;  // in the temporary folder
        int exitCode;
        std::string out;  // {t} stands for the temporary folder
        std::string err;
    };
    // All cases run on one scene, one after another. The --all case shows that written files do
    // not make a success: two meshes are written, but Flat is left out, so the exit code is 1.
    const Case cases[] = {
        {"the first top-level mesh by default", std::nullopt, false, "first.ept", 0,
         "{t}/first.ept: 3 points\n", ""},
        {"a suffix of the user's own gives way", std::nullopt, false, "first.txt", 0,
         "{t}/first.ept: 3 points\n", ""},
        {"a mesh inside a group, found depth first", "Leg", false, "leg.ept", 0, "{t}/leg.ept: 2 points\n",
         ""},
        {"a grouping object: its mesh children into a folder", "Body", false, "body", 0,
         "{t}/body/Arm.ept: 1 point\n{t}/body/Leg.ept: 2 points\n", ""},
        {"--all: every top-level mesh, one file each", std::nullopt, true, "all", 1,
         "{t}/all/Cube.ept: 3 points\n{t}/all/Spare.ept: 1 point\n",
         "ept: Flat: has no points; no file written\n"},
        {"a save chooser given a folder keeps the proposed name", "Spare", false, "", 0,
         "{t}/Spare.ept: 1 point\n", ""},
        {"an object that is not a mesh", "Light", false, "x.ept", 1, "",
         "ept: Light: cannot be exported: it is an object of type 5200\n"},
        {"no such object", "Tail", false, "x.ept", 1, "", "ept: scene.obj: no object named \"Tail\"\n"},
        {"a mesh without points", "Flat", false, "flat.ept", 1, "",
         "ept: Flat: has no points; no file written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty output of the Spare case gives the temporary folder itself, which is what
        // makes the chooser fall back on the proposed name.
        const std::string output = Out(c.output);
        const Outcome outcome = Export({"", c.object, c.all, output});
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        std::string expectedOut = c.out;
        // Replaces every {t}, since an expected text may hold two lines with one each. The loop
        // ends because the folder's own path contains no {t}.
        for (std::size_t at; (at = expectedOut.find("{t}")) != std::string::npos;)
            expectedOut.replace(at, 3, temp.Path().string());
        EXPECT_EQ(outcome.out, expectedOut);
        EXPECT_EQ(outcome.err, c.err);
    }
    // The two refused before the command ran opened no chooser and left no answer queued.
    EXPECT_EQ(app::choosers::Requests().size(), 7u);
    // Of the nine cases, Light and Tail are the two refused early, which leaves seven requests.
    // Flat is among the seven: its lack of points is found only after its chooser was asked.
    EXPECT_EQ(app::choosers::Pending(), 0u);
}

TEST_F(ExportJobTest, AJobNotDoneWholeSaysWhyAndFails) {
    const auto blocked = temp.MakeFolder("blocked");
    app::faults::MakeUnwritable(blocked.string());
    const Outcome unwritable = Export({"", "Body", false, blocked.string()});
    // The exit code is 1 although both streams stay empty, so a failure the host has already told
    // still has to count as a problem of the job.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.out, "");
    // The host names each file that did not open, and why; the job adds no second line for it.
    EXPECT_EQ(unwritable.err, "");
    EXPECT_EQ(app::messages::Diagnostics(),
              (std::vector<std::string>{
                  (blocked / "Arm.ept").string() + ": cannot open for writing: Permission denied",
                  (blocked / "Leg.ept").string() + ": cannot open for writing: Permission denied"}));

    // The fault on the blocked folder is still in force, so a new folder inside it cannot be made.
    const Outcome uncreatable = Export({"", std::nullopt, true, (blocked / "new").string()});
    EXPECT_EQ(uncreatable.exitCode, 1);
    EXPECT_EQ(uncreatable.err,
              "ept: " + (blocked / "new").string() + ": cannot make the folder: Permission denied\n");

    // Cube needs 40 bytes, 4 for the count and 12 for each of 3 points, so the disk fills within
    // the first point. The file goes beside the blocked folder, not into it, so the earlier fault
    // plays no part.
    app::faults::FillDiskAfter(10);
    const Outcome full = Export({"", "Cube", false, Out("cube.ept")});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "ept: " + Out("cube.ept") + ": was not written whole: No space left on device\n");
    app::faults::Clear();

    // Without -o and without a terminal, the chooser is cancelled.
    const Outcome cancelled = Export({"", "Cube", false, std::nullopt});
    // Choosing nothing is a failure too: the command was asked for a file and made none.
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_EQ(cancelled.err, "ept: Cube: no point file chosen, nothing written (name one with -o)\n");
}

TEST_F(ExportJobTest, ChildrenOfOneNameAndNamelessOnesAreTold) {
    // Both Eyes lead to Eye.ept, and the second, with 2 points, replaces the first. The file is
    // therefore told once, with the count it ends up with, and the overwriting is told as a
    // problem. The nameless mesh goes to unnamed.ept.
    EptObject* twins = Add(nullptr, EPT_OBJECT_GROUP, "Twins");
    Add(twins, EPT_OBJECT_MESH, "Eye", {{1, 1, 1}});
    Add(twins, EPT_OBJECT_MESH, "Eye", {{2, 2, 2}, {3, 3, 3}});
    Add(twins, EPT_OBJECT_MESH, "", {{4, 4, 4}});
    const std::string folder = Out("twins");
    const Outcome outcome = Export({"", "Twins", false, folder});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, folder + "/Eye.ept: 2 points\n" + folder + "/unnamed.ept: 1 point\n");
    EXPECT_EQ(
        outcome.err,
        "ept: " + folder + "/Eye.ept: written for 2 objects of one name; it holds the last one's points\n");

    // The group has a child, but one that is no mesh, so the refusal rests on the kind of the
    // children and not on their number.
    EptObject* empty = Add(nullptr, EPT_OBJECT_GROUP, "Empty");
    Add(empty, LightType, "Lamp");
    const Outcome nothing = Export({"", "Empty", false, Out("empty")});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "ept: Empty: holds no mesh object; nothing written\n");

    // A name's control character is written out, never printed raw into the line.
    EptObject* bell = Add(nullptr, EPT_OBJECT_GROUP, "Empty\abell");
    Add(bell, LightType, "Lamp");
    // In the name, \a is the control character 7, followed by "bell". The expected line holds the
    // four visible characters \x07 instead, and the name now stands in quotes, unlike the plain
    // Empty above.
    EXPECT_EQ(Export({"", "Empty\abell", false, Out("bell")}).err,
              "ept: \"Empty\\x07bell\": holds no mesh object; nothing written\n");
}

TEST_F(ExportJobTest, ARelativeOutputIsAnsweredAsAFullPath) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    const Outcome outcome = Export({"", "Cube", false, "rel.ept"});
    // The working folder belongs to the whole process, so it is put back before anything is
    // checked.
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // The proposal comes from the object's name; the -o value is the answer to the chooser, not
    // the proposal.
    EXPECT_EQ(app::choosers::Requests().back().proposed, "Cube.ept");
    EXPECT_EQ(outcome.out, Out("rel.ept") + ": 3 points\n");
}

}  // namespace

namespace {

// The names the module makes file names of pass the gate first: one no file name can hold refuses
// the whole export, nothing written; the rest become one component each, and every line quotes them.
TEST_F(ExportJobTest, ChildrenNamesThatNoFileNameCanHoldRefuseTheExport) {
    const std::string folder = Out("group");
    // A file name may have 255 bytes. With ".ept", 252 letters make 256 and are refused, while 251
    // make exactly 255 once ".longsuffix" has been replaced. The NUL case gives its length, 8,
    // because a string built from the bare literal would end at the NUL.
    const struct {
        const char* what;
        std::string child;
        std::string err;   // after "ept: "
        std::string file;  // written in folder when err is empty
    } cases[] = {
        {"a NUL", std::string("notes\0.x", 8),
         "\"notes\\0.x\": its name holds a NUL character, which no file name can; nothing written\n", ""},
        {"a name past 255 bytes", std::string(252, 'n'),
         std::string(252, 'n') + ": its name makes a file name of 256 bytes, more than the 255 a file name "
                                 "may have; nothing written\n",
         ""},
        {"a slash and dots", "../../x", "", ".._..ept"},  // the module's suffix goes after the last "."
        {"a line break", "two\nlines", "", "two\nlines.ept"},
        {"251 bytes and a suffix to replace", std::string(251, 'n') + ".longsuffix", "",
         std::string(251, 'n') + ".ept"},
    };
    // Numbers both the group and its folder, so each round exports its own group and no folder of
    // an earlier round can answer the check for existence.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EptObject* group = Add(nullptr, EPT_OBJECT_GROUP, "G" + std::to_string(round));
        // A mesh that could be written stands before the odd one, so a refusal that came only on
        // reaching the bad name would already have left a folder and a file.
        Add(group, EPT_OBJECT_MESH, "Good", {{1, 1, 1}});
        Add(group, EPT_OBJECT_MESH, c.child, {{2, 2, 2}});
        const std::string into = folder + std::to_string(round++);
        const Outcome outcome = Export({"", group->name, false, into});
        if (!c.err.empty()) {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(outcome.err, "ept: " + c.err);
            EXPECT_EQ(outcome.out, "");
            EXPECT_FALSE(std::filesystem::exists(into)) << "nothing written, no folder made";
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        // For "../../x" the slashes turn into underscores, giving ".._.._x"; what follows the last
        // dot then gives way to the suffix, giving ".._..ept", a plain name inside the folder.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(into) / c.file));
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
        // control characters. The line feed is let through because it ends each line.
        for (char ch : outcome.out + outcome.err)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << "a raw control byte";
    }
}

// The scene the export reads is never its output, under any name.
TEST_F(ExportJobTest, TheSceneIsNeverWrittenOver) {
    const std::string sceneFile = temp.WriteBytes("in/scene.ept", "the scene's bytes").string();
    std::filesystem::create_symlink(sceneFile, Out("link.ept"));
    // Three ways to the same file: its own path; link.txt, whose suffix becomes .ept and so names
    // the symbolic link; and a path with "..", which also changes suffix to reach scene.ept. The
    // check thus has to follow the suffix change and the links, not compare the text given.
    for (const std::string& output : {sceneFile, Out("link.txt"), Out("in/../in/scene.obj")}) {
        SCOPED_TRACE(output);
        ExportRequest request{"", "Cube", false, output};
        std::ostringstream err;
        app::Problems problems = app::cli::TellingProblems(nullptr, err);
        request.scene = sceneFile;
        // Calls the job directly, since the fixture's Export would replace the scene's path with
        // "scene.obj".
        app::jobs::Export(document, request, problems);
        EXPECT_EQ(app::cli::ExitCode(problems), 1);
        EXPECT_NE(
            err.str().find(": is " + sceneFile + ", the scene, which the command reads; nothing written"),
            std::string::npos)
            << err.str();
        EXPECT_EQ(ept_test::ReadFileBytes(sceneFile), "the scene's bytes");
    }
}

}  // namespace
