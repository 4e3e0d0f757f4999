// `ept convert` as a job against the built module: the folders checked before anything runs, the
// dialog driven as a person drives it, and one summary that names every OBJ file left without a
// point file and why; all of it the same whether files are read ahead of the converter or not.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/files/faults.h"
#include "app/jobs/convert_job.h"
#include "app/scene/scene.h"
#include "app/services/dialogs.h"
#include "app/services/messages.h"
#include "app/words/made.h"
#include "tests/support/module_fixture.h"

namespace {

using ept_test::Entries;
using ept_test::ObjText;

struct Outcome {
    int exitCode;
    std::string out, err;
};

// By the jobs of the run: one reads each file at its turn, more read the next files ahead.
class ConvertJobTest : public ModuleTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        source = temp.MakeFolder("source");
        target = temp.File("target");
    }

    Outcome Convert(const std::string& from, const std::string& to) {
        std::ostringstream out, err;
        app::Problems problems = app::cli::TellingProblems(nullptr, err);
        const app::jobs::Converted converted = app::jobs::Convert(from, to, problems, GetParam());
        for (const app::jobs::WrittenPointFile& file : converted.written)
            out << app::words::WrittenLine(file) << "\n";
        if (converted.whole) out << app::words::ConvertedLine(converted) << "\n";
        return {app::cli::ExitCode(problems), out.str(), err.str()};
    }
    Outcome Convert() { return Convert(source.string(), target.string()); }

    void Source(const std::string& name, const std::string& bytes) {
        ept_test::WriteFileBytes(source / name, bytes);
    }

    std::string Target(const std::string& name) const { return (target / name).string(); }

    std::filesystem::path source, target;
};

const std::string Walk = ObjText({{"Walk", {{1, 2, 3}, {4, 5, 6}}}});

TEST_P(ConvertJobTest, EveryObjFileGivesAPointFileAndOneSummary) {
    Source("walk_0001.obj", Walk);
    Source("walk_0002.obj", ObjText({{"Walk", {{7, 8, 9}}}}));
    Source("notes.txt", "not an OBJ file, and not looked at");
    const Outcome outcome = Convert();  // the target folder is made
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Target("walk_0001.ept") + ": 2 points\n" + Target("walk_0002.ept") +
                               ": 1 point\n2 OBJ files, 2 point files written\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Entries(target), (std::vector<std::string>{"walk_0001.ept", "walk_0002.ept"}));
    EXPECT_TRUE(app::dialogs::OpenDialogs().empty());  // the run closed it
    EXPECT_TRUE(app::scene::Documents().empty());
}

TEST_P(ConvertJobTest, TheSummaryNamesEveryFileLeftWithoutAPointFile) {
    Source("a.obj", Walk);
    Source("bad.obj", "this is no OBJ file\n");
    Source("empty.obj", "o Empty\no Walk\nv 1 2 3\n");
    Source("none.obj", "# nothing\n");
    Source("locked.obj", Walk);
    app::faults::MakeUnreadable((source / "locked.obj").string());
    Source("B.OBJ", Walk);
    Source(".obj", Walk);
    std::filesystem::create_directories(source / "sub.obj");
    const Outcome outcome = Convert();
    EXPECT_EQ(outcome.exitCode, 1);
    // A file named just ".obj" lands inside the target folder as ".ept".
    EXPECT_EQ(outcome.out, Target(".ept") + ": 2 points\n" + Target("a.ept") + ": 2 points\n");
    EXPECT_EQ(outcome.err,
              "ept: " + source.string() +
                  ": 7 OBJ files, 2 point files written; skipped: "
                  "B.OBJ (suffix is OBJ, not obj), bad.obj (line 1: \"this\" is not an OBJ statement), "
                  "empty.obj (its first object has no points), locked.obj (cannot read the file), "
                  "none.obj (holds no objects)\n");
    // The module's own line for each file it could not load passes through unchanged.
    EXPECT_EQ(app::messages::Log(), std::vector<std::string>(2, "Achtung kein Dokument"));
}

TEST_P(ConvertJobTest, FailedWritesAreNamed) {
    Source("a.obj", Walk);
    Source("b.obj", Walk);
    std::filesystem::create_directories(target);
    app::faults::MakeUnwritable(target.string());
    const Outcome unwritable = Convert();
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(unwritable.err, "ept: " + source.string() +
                                  ": 2 OBJ files, 0 point files written; not written: " + Target("a.ept") +
                                  " (cannot be opened for writing), " + Target("b.ept") +
                                  " (cannot be opened for writing)\n");
    app::faults::Clear();

    app::faults::FillDiskAfter(30);  // a.ept whole (28 bytes), b.ept in part
    const Outcome full = Convert();
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.out, Target("a.ept") + ": 2 points\n");
    EXPECT_EQ(full.err, "ept: " + source.string() + ": 2 OBJ files, 1 point file written; not written: " +
                            Target("b.ept") + " (was not written whole)\n");
    app::faults::Clear();

    // Two names that come to one point-file name: the earlier file's points are gone.
    std::filesystem::remove(source / "b.obj");
    Source("a:b.obj", Walk);
    Source("a_b.obj", Walk);
    const Outcome collided = Convert();
    EXPECT_EQ(collided.exitCode, 1);
    EXPECT_EQ(collided.err, "ept: " + source.string() +
                                ": 3 OBJ files, 2 point files written; not written: " + Target("a_b.ept") +
                                " (a:b.obj overwritten by a_b.obj)\n");
}

// One line, before the converter runs at all: no dialog opens and no target folder is made.
TEST_P(ConvertJobTest, FoldersThatCannotServeStopBeforeAnythingRuns) {
    const auto locked = temp.MakeFolder("locked");
    ept_test::WriteFileBytes(locked / "a.obj", Walk);
    app::faults::MakeUnreadable(locked.string());
    const auto onlyUpper = temp.MakeFolder("upper");
    ept_test::WriteFileBytes(onlyUpper / "A.OBJ", Walk);
    const auto plain = temp.WriteBytes("plain.obj", Walk);
    const auto noTargetHere = temp.MakeFolder("noTargetHere");
    app::faults::MakeUnwritable(noTargetHere.string());
    Source("a.obj", Walk);
    struct Case {
        std::string from, to, err;
    };
    const std::string to = target.string();
    const Case cases[] = {
        {temp.File("missing").string(), to, "ept: " + temp.File("missing").string() + ": no such folder\n"},
        {plain.string(), to, "ept: " + plain.string() + ": is not a folder\n"},
        {locked.string(), to, "ept: " + locked.string() + ": cannot read the folder: Permission denied\n"},
        {temp.MakeFolder("empty").string(), to, "ept: " + temp.File("empty").string() + ": no .obj files\n"},
        {onlyUpper.string(), to,
         "ept: " + onlyUpper.string() + ": no .obj files; skipped: A.OBJ (suffix is OBJ, not obj)\n"},
        {source.string(), plain.string(), "ept: " + plain.string() + ": is not a folder\n"},
        {source.string(), (noTargetHere / "t").string(),
         "ept: " + (noTargetHere / "t").string() + ": cannot make the folder: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome outcome = Convert(c.from, c.to);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(app::dialogs::LiveHandles(), 1u);  // the converter's, never opened
    EXPECT_TRUE(app::dialogs::OpenDialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, ConvertJobTest, ::testing::Values(std::size_t{1}, std::size_t{8}));

}  // namespace
