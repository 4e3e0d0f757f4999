// The ept program from the outside: its help, and how it refuses files that are no module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/module_fixture.h"

namespace {

using Outcome = ept_test::EptOutcome;

// Starts the built program with a line of arguments in a temporary folder and checks its exit
// code, standard output and standard error, often as whole texts. Inputs are written as small OBJ,
// scene or cache files, and the point files that come out are compared byte for byte with
// PointFileBytes of the same points. ExpectOneErrorLineAbout holds the shape of an error line for
// the tests of failing runs. The bad-input test at the end adds Snapshot, taken once before its
// table of runs and compared after each of them.
class EptCliTest : public ::testing::Test {
protected:
    // The arguments pass through a shell, so they may hold redirections, and paths in them need
    // quoting.
    Outcome Run(const std::string& arguments) { return ept_test::RunEpt(arguments, temp); }

    ept_test::TempDir temp;
};

TEST_F(EptCliTest, HelpDescribesEveryCommand) {
    Outcome help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"plugins", "export", "convert", "import"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;

    Outcome plugins = Run("plugins --help");
    EXPECT_EQ(plugins.exitCode, 0);
    EXPECT_NE(plugins.out.find("--module"), std::string::npos) << plugins.out;

    // --format names every format with what it adds, and the default as such, in one parenthesis.
    Outcome play = Run("play --help");
    EXPECT_EQ(play.exitCode, 0);
    // Goes through the program's own list of formats, so a format added there is checked without a
    // change here.
    for (const app::CacheFormat& format : app::CacheFormats()) {
        // The parenthesis is left open on purpose: the default format's note is followed by ";
        // default)", so a closing one would not match there.
        const std::string described = std::string(format.name) + " (" + std::string(format.note);
        // A format without a note has nothing to show in a parenthesis, so no text is asked for.
        if (!format.note.empty()) {
            EXPECT_NE(play.out.find(described), std::string::npos) << described;
        }
    }
    EXPECT_NE(play.out.find("; default)"), std::string::npos) << play.out;
    // This text would appear if a separator were written with nothing after it.
    EXPECT_EQ(play.out.find("; )"), std::string::npos) << play.out;
}

TEST_F(EptCliTest, VersionIsOneLine) {
    Outcome version = Run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("ept ") + EPT_VERSION_TEXT + "\n");
}

// Installed to a prefix, ept runs from the prefix's bin/ and finds its module and resources.
TEST_F(EptCliTest, InstalledEptFindsItsModule) {
    const std::string prefix = temp.File("prefix").string();
    // Runs CMake's install step on the build folder. Its listing is dropped, but its errors still
    // reach the test's own output.
    const std::string install = ept_test::Quoted(EPT_CMAKE_COMMAND) + " --install " +
                                ept_test::Quoted(EPT_BUILD_DIR) + " --prefix " + ept_test::Quoted(prefix) +
                                " >/dev/null";
    // Stops here on failure, since without an installed program the run below would prove nothing.
    ASSERT_EQ(std::system(install.c_str()), 0);
    // The installed copy is started by its own path and without --module, so it has to find the
    // module from where it stands. Both output streams go into one file, which serves as the
    // message if a check fails.
    const std::string plugins = ept_test::Quoted(prefix + "/bin/ept") + " plugins >" +
                                ept_test::Quoted(temp.File("plugins.out").string()) + " 2>&1";
    EXPECT_EQ(std::system(plugins.c_str()), 0) << temp.ReadBytes("plugins.out");
    EXPECT_NE(temp.ReadBytes("plugins.out").find("command"), std::string::npos)
        << temp.ReadBytes("plugins.out");
}

TEST_F(EptCliTest, ACommandIsRequired) {
    // Any failing code will do here; the bad-input table below fixes it at 2 for an empty command
    // line and for an unknown command.
    EXPECT_NE(Run("").exitCode, 0);
    EXPECT_NE(Run("no-such-command").exitCode, 0);
}

// Every problem is one line "ept: <file or thing>: <what went wrong>".
void ExpectOneErrorLineAbout(const std::string& err, const std::string& thing) {
    // Has to come first: for an empty text, size() - 1 below would wrap around to the largest
    // value. It ends only this helper, and the calling test goes on.
    ASSERT_FALSE(err.empty());
    // The first line break must also be the last character, which rules out both a second line and
    // a missing end of line.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix.
    EXPECT_EQ(err.rfind("ept: " + thing + ": ", 0), 0u) << err;
}

TEST_F(EptCliTest, FilesThatAreNoModuleGetOneLineAndAFailure) {
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // The 200 bytes of "x" are more than the 64 of a 64-bit ELF header, so the complaint can be
    // about what the file holds and not about its being too short.
    const Case cases[] = {
        {"missing", temp.File("nowhere/ept_module.so").string(), "No such file"},
        {"not a library", temp.WriteBytes("notes.so", std::string(200, 'x')).string(), "ELF"},
        {"a library without module_main", EPT_NO_ENTRY_MODULE, "module_main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The quotes keep the shell from splitting the path; they hold as long as the path has no
        // single quote in it.
        Outcome outcome = Run("plugins --module '" + c.path + "'");
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, "");
        ExpectOneErrorLineAbout(outcome.err, c.path);
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    }
}

}  // namespace

namespace {

// The main job: the built module, with its res/ folder beside it, starts, registers and ends clean.
TEST_F(EptCliTest, PluginsRunsTheBuiltModuleWithoutALeak) {
    // The same module is reached twice, once found by the program and once named, and both runs
    // must print the same. The macro is a string literal, so it joins with the literals around it.
    for (const std::string arguments : {"plugins", "plugins --module '" EPT_MODULE_FILE "'"}) {
        SCOPED_TRACE(arguments);
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        // All six, in the order they register.
        EXPECT_EQ(outcome.out,
                  "command 1002488 Export points\n"
                  "command 1002490 Convert OBJ folder to point files\n"
                  "key 1002489 Point cache\n"
                  "sequence 1002489 Point cache\n"
                  "track 1002489 Point cache\n"
                  "command 1002494 Point cache track from folder\n");
    }
}

}  // namespace

namespace {

// A module that lists nothing has not done the job: without its resources it skips every plug-in,
// and one that registers nothing offers nothing to run.
TEST_F(EptCliTest, PluginsFailsWhenTheModuleOffersNothing) {
    // Only the library is copied, under its own file name, so the res/ folder beside the built one
    // stays behind.
    const std::filesystem::path built(EPT_MODULE_FILE);
    const std::filesystem::path bare = temp.MakeFolder("bare") / built.filename();
    std::filesystem::copy_file(built, bare);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // In both cases the run must fail although the file is a library the program can start from;
    // the line names the module and says what it lacked.
    const Case cases[] = {
        {"no resources beside it", bare.string(), "no resources"},
        {"registers nothing", EPT_SILENT_MODULE, "registered no plug-ins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run("plugins --module '" + c.path + "'");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        ExpectOneErrorLineAbout(outcome.err, c.path);
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    }
}

}  // namespace

namespace {

using ept_test::ObjText;
using ept_test::PointFileBytes;

// The second frame is the first with y raised by 1: 0.5 becomes 1.5. All the values are exact in a
// float, so they survive the way through OBJ text and the point files can be compared byte for
// byte.
const std::vector<EptPoint> FirstFrame = {{0, 0, 0}, {1, 0.5f, -2}};
const std::vector<EptPoint> SecondFrame = {{0, 1, 0}, {1, 1.5f, -2}};

// Looks for two lines only, so unlike the comparison of the whole list it does not depend on the
// other plug-ins or on the order.
TEST_F(EptCliTest, PluginsListsTheExportAndConverterCommands) {
    const Outcome outcome = Run("plugins");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("command 1002488 Export points\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("command 1002490 Convert OBJ folder to point files\n"), std::string::npos)
        << outcome.out;
}

TEST_F(EptCliTest, ConvertTurnsAFolderOfFramesIntoPointFiles) {
    const auto frames = temp.MakeFolder("frames");
    // This frame has a face and the next has none; the point files must hold the points alone
    // either way. With two points to use, the face has to name one of them twice.
    ept_test::WriteFileBytes(frames / "walk_0001.obj", ObjText({{"Walk", FirstFrame}}) + "f 1 2 1\n");
    ept_test::WriteFileBytes(frames / "walk_0002.obj", ObjText({{"Walk", SecondFrame}}));
    const auto cache = temp.File("cache/walk");  // made, with its parent

    const Outcome outcome = Run("convert '" + frames.string() + "' '" + cache.string() + "'");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // One line for each file in the order of the frames, then the totals.
    EXPECT_EQ(outcome.out, (cache / "walk_0001.ept").string() + ": 2 points\n" +
                               (cache / "walk_0002.ept").string() + ": 2 points\n" +
                               "2 OBJ files, 2 point files written\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ept_test::ReadFileBytes(cache / "walk_0001.ept"), PointFileBytes(FirstFrame));
    EXPECT_EQ(ept_test::ReadFileBytes(cache / "walk_0002.ept"), PointFileBytes(SecondFrame));

    // The upper-case suffix is counted as an OBJ file but not converted, hence 3 files and 2
    // written. The run then fails as a whole, and the totals move to standard error with the file
    // that was skipped.
    ept_test::WriteFileBytes(frames / "walk_0003.OBJ", ObjText({{"Walk", SecondFrame}}));
    // The target folder still holds the files of the first run, so this also covers converting
    // into a folder that has them already.
    const Outcome partly = Run("convert '" + frames.string() + "' '" + cache.string() + "'");
    EXPECT_EQ(partly.exitCode, 1);
    EXPECT_EQ(partly.err,
              "ept: " + frames.string() +
                  ": 3 OBJ files, 2 point files written; skipped: walk_0003.OBJ (suffix is OBJ, not obj)\n");

    const Outcome missing = Run("convert '" + temp.File("nowhere").string() + "' out");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "ept: " + temp.File("nowhere").string() + ": no such folder\n");
}

TEST_F(EptCliTest, ExportWritesOneObjectOrAll) {
    const auto scene = temp.WriteBytes("scene.obj", ObjText({{"Body", FirstFrame}, {"Head", SecondFrame}}));
    const std::string sceneArgument = "'" + scene.string() + "'";

    // With no object named, the first one is exported. The suffix given is replaced: first.txt
    // becomes first.ept.
    const Outcome first = Run("export " + sceneArgument + " -o '" + temp.File("first.txt").string() + "'");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, temp.File("first.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("first.ept"), PointFileBytes(FirstFrame));

    // With --all, the name after -o is a folder, and each file in it is named after its object.
    const Outcome all = Run("export " + sceneArgument + " --all -o '" + temp.File("all").string() + "'");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, temp.File("all/Body.ept").string() + ": 2 points\n" +
                           temp.File("all/Head.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("all/Head.ept"), PointFileBytes(SecondFrame));

    // The folder of the point file is made, as a chooser's "new folder" button makes it.
    const Outcome intoNewFolder = Run("export " + sceneArgument + " --object Head -o '" +
                                      temp.File("new/folder/head.ept").string() + "'");
    EXPECT_EQ(intoNewFolder.exitCode, 0) << intoNewFolder.err;
    EXPECT_EQ(intoNewFolder.out, temp.File("new/folder/head.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("new/folder/head.ept"), PointFileBytes(SecondFrame));

    // Standard input is empty, so the question for a file gets no answer. That counts as nothing
    // chosen and fails with exit 1, not as a misuse.
    const Outcome unanswered = Run("export " + sceneArgument + " --object Head </dev/null");
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_EQ(unanswered.err, "ept: Head: no point file chosen, nothing written (name one with -o)\n");

    EXPECT_EQ(Run("export " + sceneArgument + " --object Head --all").exitCode, 2);  // a usage error
    // The suffix alone does not make it an OBJ file: the text inside decides, and the message
    // covers both kinds of scene.
    const Outcome notObj = Run("export '" + temp.WriteBytes("notes.obj", "hello\n").string() + "' -o x.ept");
    EXPECT_EQ(notObj.exitCode, 1);
    EXPECT_EQ(notObj.err,
              "ept: " + temp.File("notes.obj").string() + ": neither a saved scene nor an OBJ file\n");
}

// A saved scene is a SCENE as well: a group nested in it exports by name.
TEST_F(EptCliTest, ExportTakesASavedScene) {
    // The scene is built and saved in this process, because nesting and groups are what the test
    // needs. The group itself gets no points.
    EptDocument* document = app::scene::CreateDocument();
    EptObject* rig = app::scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Rig");
    app::scene::AddObject(document, rig, EPT_OBJECT_MESH, "Arm", FirstFrame);
    app::scene::AddObject(document, rig, EPT_OBJECT_MESH, "Leg", SecondFrame);
    std::string error;
    ASSERT_TRUE(app::SaveScene(document, temp.File("rig.eptscene").string(), error)) << error;
    app::scene::FreeDocument(document);

    // Naming the group exports the meshes under it, so -o stands for a folder here just as it does
    // with --all.
    const Outcome outcome = Run("export '" + temp.File("rig.eptscene").string() + "' --object Rig -o '" +
                                temp.File("rig").string() + "'");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, temp.File("rig/Arm.ept").string() + ": 2 points\n" +
                               temp.File("rig/Leg.ept").string() + ": 2 points\n");
    EXPECT_EQ(temp.ReadBytes("rig/Leg.ept"), PointFileBytes(SecondFrame));
}

}  // namespace

namespace {

// Every file under folder with its bytes, to show that a run wrote nothing.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    // Keyed by path and therefore sorted, so two snapshots compare equal whatever order the folder
    // is walked in.
    std::map<std::string, std::string> files;
    // Folders are entered too, with a fixed text for their contents, so an empty folder left by a
    // failing run shows up as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] =
            entry.is_regular_file() ? ept_test::ReadFileBytes(entry.path()) : "(folder)";
    return files;
}

// Input of the wrong kind to every command: one line naming the file or thing and what is wrong, a
// failing exit (2 for a misuse, and for ept check, whose 1 is a finding), nothing written.
class EptBadInputTest : public HostTest {};

TEST_F(EptBadInputTest, OneLineAFailureAndNothingWritten) {
    // The inputs lie in a folder of their own, because each run leaves its captured output in the
    // temporary folder above and that would change the snapshot.
    const std::filesystem::path in = temp.MakeFolder("in");
    // Only joins the path and creates nothing, so it also serves for names that must not exist,
    // such as one below notes.txt.
    auto file = [&](const char* name) { return (in / name).string(); };
    temp.MakeFolder("in/folder");
    temp.WriteBytes("in/frames/walk_1.obj", "o Walk\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    temp.WriteBytes("in/cache/walk_1.ept", ept_test::PointFileBytes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    temp.WriteBytes("in/tri.obj", "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    temp.WriteBytes("in/notes.txt", "take 3\n");
    EptDocument* document = app::scene::CreateDocument();
    app::scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Still", {{0, 0, 0}, {1, 2, 3}});
    std::string error;
    ASSERT_TRUE(app::SaveScene(document, file("still.eptscene"), error)) << error;
    // Half of a good scene file begins as a scene and then breaks off. It is written under two
    // suffixes, and both must be told as cut short, since the content decides and not the name.
    const std::string whole = ept_test::ReadFileBytes(file("still.eptscene"));
    temp.WriteBytes("in/cut.eptscene", whole.substr(0, whole.size() / 2));
    temp.WriteBytes("in/cut.json", whole.substr(0, whole.size() / 2));
    const std::string out = file("out");   // a target that must not appear
    // The length is given because the signature ends in a zero byte, at which a plain string
    // constructor would stop.
    std::string pc2("POINTCACHE2\0", 12);  // one point over one sample
    // The five header words of a PC2 file, then one point at the origin: version 1, 1 point, start
    // frame 0, a sample rate of 1.0 (0x3f800000 as a float) and 1 sample. Each word is written
    // lowest byte first, so the file has 12 + 8 * 4 = 44 bytes whatever machine runs the test.
    for (uint32_t word : {1u, 1u, 0u, 0x3f800000u, 1u, 0u, 0u, 0u})
        for (int shift = 0; shift < 32; shift += 8) pc2.push_back(static_cast<char>(word >> shift & 0xFF));
    temp.WriteBytes("in/walk.pc2", pc2);

    using ept_test::Quoted;
    // The thing is what the line must name right after "ept: ", and the reason is a part of the
    // text that follows it.
    struct Case {
        std::string arguments;
        std::string thing;
        std::string reason;
        int exitCode;
    };
    // A wrong input is named by its path, a misuse by the command, or by "command line" when no
    // command was recognised. The path is the part that is wrong: for a target of notes.txt/x.ept
    // it is notes.txt. Folders given the wrong way round count as misuse, so they name the command
    // and exit with 2. The PC2 bound 16777216 is 2 to the power of 24, up to which a float holds
    // every whole number; nan and -inf must be refused by the same check.
    std::vector<Case> cases = {
        // A folder where a file is expected, and the reverse.
        {"export " + Quoted(file("folder")) + " -o " + Quoted(out + "/x.ept"), file("folder"),
         "a folder, not a file", 1},
        {"scene " + Quoted(file("folder")), file("folder"), "a folder, not a file", 1},
        {"browse " + Quoted(file("folder")) + " --key 0 --choose " + Quoted(file("cache/walk_1.ept")),
         file("folder"), "a folder, not a file", 1},
        {"check " + Quoted(file("cache")) + " --mesh " + Quoted(file("folder")), file("folder"),
         "a folder, not a file", 2},
        {"plugins --module " + Quoted(file("folder")), file("folder"), "cannot load the module", 1},
        {"convert " + Quoted(file("notes.txt")) + " " + Quoted(out), file("notes.txt"), "is not a folder", 1},
        {"convert " + Quoted(file("frames")) + " " + Quoted(file("notes.txt")), file("notes.txt"),
         "is not a folder", 1},
        {"export " + Quoted(file("tri.obj")) + " -o " + Quoted(file("notes.txt/x.ept")), file("notes.txt"),
         "is not a folder", 1},
        {"check " + Quoted(file("notes.txt")), file("notes.txt"), "is not a folder", 2},
        {"check " + Quoted(file("nowhere")), file("nowhere"), "no such folder", 2},
        // A scene of the wrong kind.
        {"browse " + Quoted(file("tri.obj")) + " --sequence --choose " + Quoted(file("cache")),
         file("tri.obj"), "is an OBJ file, which holds no tracks", 1},
        {"browse " + Quoted(file("still.eptscene")) + " --key 0 --choose " + Quoted(file("cache/walk_1.ept")),
         file("still.eptscene"), "no mesh object has a point-cache track", 1},
        {"browse " + Quoted(file("notes.txt")) + " --key 0", file("notes.txt"),
         "neither a saved scene nor an OBJ", 1},
        {"browse " + Quoted(file("cut.eptscene")) + " --key 0", file("cut.eptscene"), "cut short", 1},
        {"scene " + Quoted(file("notes.txt")), file("notes.txt"), "neither a saved scene nor an OBJ", 1},
        {"scene " + Quoted(file("cut.eptscene")), file("cut.eptscene"), "cut short", 1},
        {"scene " + Quoted(file("cut.json")), file("cut.json"), "cut short", 1},
        {"export " + Quoted(file("cut.eptscene")) + " -o " + Quoted(out + ".ept"), file("cut.eptscene"),
         "cut short", 1},
        {"export " + Quoted(file("notes.txt")) + " -o " + Quoted(out + ".ept"), file("notes.txt"),
         "neither a saved scene nor an OBJ", 1},
        {"check " + Quoted(file("cache")) + " --mesh " + Quoted(file("cut.json")), file("cut.json"),
         "cut short", 2},
        // Misuse.
        {"browse " + Quoted(file("still.eptscene")), "browse", "Exactly 1 option from [--key,--sequence]", 2},
        {"convert " + Quoted(file("frames")), "convert", "TARGET_DIR is required", 2},
        {"plugins extra", "plugins", "not expected: extra", 2},
        {"", "command line", "A subcommand is required", 2},
        {"bogus", "command line", "bogus: no such command (see ept --help)", 2},
        {"--object", "command line", "--object: no such option; the command comes first (see ept --help)", 2},
        {"play " + Quoted(file("still.eptscene")) + " --format pc2", "play",
         "--format: give --out FOLDER too, the folder to write into (see ept play --help)", 2},
        {"play " + Quoted(file("still.eptscene")) + " --step 0", "play",
         "--step: must be above 0 (see ept play --help)", 2},
        {"view " + Quoted(file("still.eptscene")) + " --frames 2:1", "view",
         "--frames: the first frame comes after the last (see ept view --help)", 2},
        {"play " + Quoted(file("still.eptscene")) + " --frames 2", "play",
         "--frames: 2: give FIRST:LAST, two frame numbers (see ept play --help)", 2},
        {"play " + Quoted(file("still.eptscene")) + " --start-frame 1", "play",
         "--start-frame: give --out FOLDER too, the folder to write into (see ept play --help)", 2},
        {"play " + Quoted(file("still.eptscene")) + " --start-frame nan --format pc2 --out " + Quoted(out),
         "play",
         "--start-frame: nan: give a frame number between -16777216 and 16777216, which PC2 files keep "
         "exactly (see ept play --help)",
         2},
        {"play " + Quoted(file("still.eptscene")) + " --start-frame -inf --format mdd --out " + Quoted(out),
         "play",
         "--start-frame: -inf: give a frame number between -8388608 and 8388608, which MDD files keep "
         "exactly (see ept play --help)",
         2},
        {"play " + Quoted(file("still.eptscene")) + " --start-frame 1.5 --out " + Quoted(out), "play",
         "--start-frame: 1.5: OBJ frames are numbered by whole numbers, 0 or more (see ept play --help)", 2},
        {"play " + Quoted(file("still.eptscene")) + " --start-frame -1 --format obj --out " + Quoted(out),
         "play", "--start-frame: -1: OBJ frames are numbered by whole numbers, 0 or more", 2},
        {"import " + Quoted(file("walk.pc2")) + " " + Quoted(out) + " --fps 23.976", "import",
         "--fps: 23.976: the document's frame rate is a whole number of frames a second; give one (see ept "
         "import --help)",
         2},
        {"import " + Quoted(file("walk.pc2")) + " " + Quoted(out) + " --fps 0", "import",
         "--fps: must be above 0 (see ept import --help)", 2},
        // Nothing would be left to import.
        {"import " + Quoted(file("walk.pc2")) + " " + Quoted(out) + " --drop-first", file("walk.pc2"),
         "holds only one sample; --drop-first would leave none", 1},
        // Folders the wrong way round.
        {"fill " + Quoted(file("cache")) + " " + Quoted(file("tri.obj")), "fill",
         file("cache") + " is a folder and " + file("tri.obj") +
             " a file: SCENE comes first, then CACHE_DIR (see ept fill --help)",
         2},
        {"convert " + Quoted(file("cache")) + " " + Quoted(file("frames")), "convert",
         file("cache") + " holds point files and no OBJ files: SOURCE_DIR, the folder of OBJ files, comes "
                         "first (see ept convert --help)",
         2},
        {"check " + Quoted(file("frames")), "check",
         file("frames") + " holds OBJ files and no point files: convert them first (ept convert " +
             file("frames") + " CACHE_DIR), then check CACHE_DIR (see ept check --help)",
         2},
        {"fill " + Quoted(file("tri.obj")) + " " + Quoted(file("frames")), file("frames"),
         "holds no point files (suffix .ept), only OBJ files: convert them first (ept convert " +
             file("frames") + " CACHE_DIR), then fill from CACHE_DIR: no track made",
         1},
        {"play " + Quoted(file("tri.obj")) + " --cache " + Quoted(file("frames")), file("frames"),
         "only OBJ files: convert them first", 1},
        {"import " + Quoted(file("folder")) + " " + Quoted(file("walk.pc2")), "import",
         file("folder") + " is a folder and " + file("walk.pc2") +
             " a file: CACHE comes first, then OUT_DIR (see ept import --help)",
         2},
        {"renumber " + Quoted(file("folder")), file("folder"),
         "holds no point files (suffix .ept) and no OBJ frames (suffix .obj): nothing to rename", 1},
        {"renumber " + Quoted(file("notes.txt")), file("notes.txt"), "is not a folder", 1},
        // A file of another kind than the command takes.
        {"import " + Quoted(file("tri.obj")) + " " + Quoted(out), "import",
         file("tri.obj") +
             " is an OBJ file, not a PC2 or MDD cache: ept convert turns a folder of OBJ frames "
             "into point files (see ept import --help)",
         2},
        {"convert " + Quoted(file("walk.pc2")) + " " + Quoted(out), "convert",
         file("walk.pc2") + " is a cache file, not a folder of OBJ files: ept import " + file("walk.pc2") +
             " " + out + " brings it in (see ept convert --help)",
         2},
    };
    // No module, or a file that is none, for every command that loads one.
    for (const std::string& module : {file("nowhere/ept_module.so"), file("notes.txt")}) {
        // Added to commands whose line must then be about the module. The scene for browse has no
        // track, yet that is not what is reported, so the module's failure has to come first.
        const std::string option = " --module " + Quoted(module);
        for (const std::string& command :
             {std::string("plugins"), "scene " + Quoted(file("tri.obj")),
              "browse " + Quoted(file("still.eptscene")) + " --sequence --choose " + Quoted(file("cache")),
              "export " + Quoted(file("tri.obj")) + " -o " + Quoted(out + ".ept"),
              "convert " + Quoted(file("frames")) + " " + Quoted(out),
              "import " + Quoted(file("walk.pc2")) + " " + Quoted(out)})
            cases.push_back({command + option, module, "cannot load the module", 1});
        // Kept apart from the list above because check fails with 2 where the others fail with 1.
        // Each of the two modules thus adds seven cases.
        cases.push_back({"check " + Quoted(file("cache")) + option, module, "cannot load the module", 2});
    }

    // Taken after all inputs are written and before the first run; a later input would look like
    // something a command wrote.
    const auto before = Snapshot(in);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ept_test::EptOutcome outcome = ept_test::RunEpt(c.arguments, temp);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        // A failing run must leave standard output empty, so a script reading it never takes an
        // error for a result.
        EXPECT_EQ(outcome.out, "");
        ExpectOneErrorLineAbout(outcome.err, c.thing);
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        // Compared after each run and not once at the end, so the trace names the command that
        // wrote something.
        EXPECT_EQ(Snapshot(in), before) << "nothing written";
    }
}

}  // namespace
