// The file system's faults met by the module's commands and its track, as a person meets them: a
// target folder that is missing or refuses writes, a disk that fills up in the middle of a point
// file, point files that vanish or shrink while a track plays, awkward names, and a very large
// folder. Refusals are played through the host's fault injection, since CI runs as root. (A folder
// that changes between the track filler's two passes is the track filler's own test.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/choosers.h"
#include "app/services/dialogs.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"
#include "tests/support/module_fixture.h"
#include "tests/support/point_cache_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;
namespace choosers = app::choosers;
namespace registry = app::registry;
namespace faults = app::faults;
namespace fs = std::filesystem;

// Three points that say which frame they are.
std::vector<EptPoint> Frame(float f) { return {{f, 0, 0}, {0, f, 0}, {0, 0, f}}; }

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class FileFaultsTest : public PointCacheTest {
protected:
    // The export command on the active object, its chooser answering path.
    void Export(EptObject* active, const fs::path& path) {
        scene::SetActiveObject(document, active);
        choosers::QueueAnswer(path.string());
        EXPECT_EQ(registry::RunCommand(ExportCommandId, document), 1);
        scene::SetActiveObject(document, mesh);
    }

    // The converter's dialog, both folders typed, run pressed.
    void Convert(const fs::path& source, const fs::path& target) {
        ASSERT_TRUE(registry::RunCommand(ConverterCommandId, nullptr));
        EptDialog* dialog = app::dialogs::OpenDialogOf(ConverterCommandId);
        ASSERT_NE(dialog, nullptr);
        app::dialogs::Type(dialog, app::ConverterSourceField, source.string());
        app::dialogs::Type(dialog, app::ConverterTargetField, target.string());
        app::dialogs::Press(dialog, app::ConverterRunButton);
        EXPECT_FALSE(app::dialogs::IsOpen(dialog));
    }

    void Fill(const fs::path& folder) {
        choosers::QueueAnswer(folder.string());
        EXPECT_EQ(registry::RunCommand(TrackFillerCommandId, document), 1);
    }

    // A group "Body" of mesh children, one per name, child i holding Frame(i + 1).
    EptObject* Group(const std::vector<std::string>& children) {
        EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Body");
        for (std::size_t i = 0; i < children.size(); ++i)
            scene::AddObject(document, group, EPT_OBJECT_MESH, children[i], Frame(float(i + 1)));
        return group;
    }

    // OBJ files in folder, file i holding Frame(i + 1).
    void ObjFiles(const fs::path& folder, const std::vector<std::string>& files) {
        fs::create_directories(folder);
        for (std::size_t i = 0; i < files.size(); ++i)
            WriteFileBytes(folder / files[i], ObjText({{"Walk", Frame(float(i + 1))}}));
    }

    enum class Job { ExportOneObject, ExportGroup, Convert };
    // The job into target: the mesh alone as Mesh.ept, a new group of the given children, or the OBJ
    // files of the folder "obj".
    void Run(Job job, const fs::path& target, const std::vector<std::string>& children = {}) {
        switch (job) {
            case Job::ExportOneObject: Export(mesh, target / "Mesh.ept"); break;
            case Job::ExportGroup: Export(Group(children), target); break;
            case Job::Convert: Convert(temp.File("obj"), target); break;
        }
    }

    std::vector<std::string> KeyNames(EptObject* object) {
        std::vector<std::string> names;
        const auto& tracks = scene::Tracks(object);
        if (tracks.empty() || scene::Children(tracks.back()).empty()) return names;
        for (EptNode* key : scene::Children(scene::Children(tracks.back())[0]))
            names.push_back(scene::Parameter(key, PathParameter));
        return names;
    }
};

// Missing or read-only: each command runs to its end, writes nothing, says nothing, and a point
// file that was there keeps its bytes. The host's journal names every file that did not open.
TEST_F(FileFaultsTest, ATargetFolderThatIsMissingOrReadOnly) {
    struct Case {
        const char* what;
        Job job;
        bool readOnly;  // else missing
        std::vector<std::string> attempted;
    };
    const Case cases[] = {
        {"export of one object, missing", Job::ExportOneObject, false, {"Mesh.ept"}},
        {"export of one object, read-only", Job::ExportOneObject, true, {"Mesh.ept"}},
        {"export of a group, missing", Job::ExportGroup, false, {"Arm.ept", "Leg.ept"}},
        {"export of a group, read-only", Job::ExportGroup, true, {"Arm.ept", "Leg.ept"}},
        {"conversion, missing", Job::Convert, false, {"a.ept", "b.ept"}},
        {"conversion, read-only", Job::Convert, true, {"a.ept", "b.ept"}},
    };
    ObjFiles(temp.File("obj"), {"a.obj", "b.obj"});
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = temp.File("target" + std::to_string(run++));
        std::vector<std::string> before;
        if (c.readOnly) {
            fs::create_directories(target);
            for (const std::string& name : c.attempted)
                WriteFileBytes(target / name, PointFileBytes(Frame(9)));
            faults::MakeUnwritable(target.string());
            before = Names(target);
        }
        app::ClearWriteJournal();
        Run(c.job, target, {"Arm", "Leg"});
        faults::Clear();

        std::vector<std::string> attempted;
        for (const app::WrittenFile& file : app::WriteJournal()) {
            EXPECT_FALSE(file.opened) << file.path;
            attempted.push_back(fs::path(file.path).filename());
        }
        EXPECT_EQ(attempted, c.attempted);
        EXPECT_EQ(fs::exists(target), c.readOnly);
        EXPECT_EQ(Names(target), before);
        for (const std::string& name : before)
            EXPECT_EQ(ReadFileBytes(target / name), PointFileBytes(Frame(9)));
    }
    EXPECT_TRUE(app::messages::Log().empty());
}

// The disk fills up inside the second point file of a run that writes over earlier ones: the first
// gets its new points, the second and every later one keep their earlier points whole, and the
// journal marks them not written whole. Nothing beside them is left over.
TEST_F(FileFaultsTest, ADiskThatFillsUpInTheMiddleOfAPointFile) {
    const std::uint64_t onePointFile = PointFileBytes(Frame(0)).size();  // 40 bytes
    struct Case {
        Job job;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {Job::ExportGroup, {"Arm.ept", "Leg.ept", "Tail.ept"}},
        {Job::Convert, {"a.ept", "b.ept", "c.ept"}},
    };
    ObjFiles(temp.File("obj"), {"a.obj", "b.obj", "c.obj"});
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        const fs::path target = temp.MakeFolder("full" + std::to_string(run++));
        for (const std::string& name : c.files) WriteFileBytes(target / name, PointFileBytes(Frame(9)));
        app::ClearWriteJournal();
        faults::FillDiskAfter(onePointFile + 20);  // the second file stops in the middle of its points
        Run(c.job, target, {"Arm", "Leg", "Tail"});
        faults::Clear();

        EXPECT_EQ(Names(target), c.files);
        EXPECT_EQ(ReadFileBytes(target / c.files[0]), PointFileBytes(Frame(1)));
        const auto& journal = app::WriteJournal();
        ASSERT_EQ(journal.size(), c.files.size());
        EXPECT_TRUE(journal[0].complete);
        for (std::size_t i = 1; i < c.files.size(); ++i) {
            EXPECT_EQ(ReadFileBytes(target / c.files[i]), PointFileBytes(Frame(9))) << c.files[i];
            EXPECT_TRUE(journal[i].opened);
            EXPECT_FALSE(journal[i].complete);
        }
    }
    EXPECT_TRUE(app::messages::Log().empty());
}

// A point file that vanishes or shrinks between two evaluations. While a slot is asked for the same
// path it reads nothing: the user goes on seeing the frame as it was first read. Once the slot has
// held another file and comes back, it reads afresh: a vanished file, or one too short for its count,
// writes nothing and the mesh shows the last frame that could be played; a file cut inside its points
// plays with zeros where the points were cut off.
TEST_F(FileFaultsTest, APointFileThatVanishesOrShrinksBetweenEvaluations) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::vector<EptPoint> comingBack;
    };
    const std::string whole = PointFileBytes(Frame(1));
    const Case cases[] = {
        {"vanished", [](const fs::path& file) { fs::remove(file); }, Frame(2)},
        {"cut inside its count", [&](const fs::path& file) { WriteFileBytes(file, whole.substr(0, 2)); },
         Frame(2)},
        {"cut after its first point and a half",
         [&](const fs::path& file) { WriteFileBytes(file, whole.substr(0, 4 + 12 + 8)); },
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Names of this case's own, so that the host's search beside the document finds no other.
        const std::string name = "c" + std::to_string(run++);
        const fs::path first = WritePoints(name + "/" + name + "_1.ept", Frame(1));
        WritePoints(name + "/" + name + "_2.ept", Frame(2));
        WritePoints(name + "/" + name + "_3.ept", Frame(3));
        EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, c.what, Frame(0));
        const CacheTrack track =
            MakeTrack(object, temp.File(name).string(), {name + "_1.ept", name + "_2.ept", name + "_3.ept"});
        const auto& k = track.keys;

        Evaluate(track, object, 0.0f, k[0], k[1]);
        EXPECT_TRUE(SameValues(Points(object), Frame(1)));
        c.change(first);
        Evaluate(track, object, 0.0f, k[0], k[1]);
        EXPECT_TRUE(SameValues(Points(object), Frame(1))) << "the same path reads nothing";
        EXPECT_EQ(ReadsOf(first.string()), 1);

        Evaluate(track, object, 0.0f, k[1], k[2]);
        EXPECT_TRUE(SameValues(Points(object), Frame(2)));
        Evaluate(track, object, 0.0f, k[0], k[1]);
        EXPECT_EQ(ReadsOf(first.string()), 2) << "a new path reads afresh";
        EXPECT_TRUE(SameValues(Points(object), c.comingBack));
    }
    EXPECT_TRUE(app::messages::Log().empty());
}

// Names with spaces, non-ASCII letters, and as long as a file name can be, carried from the export
// through the converter into a track that plays.
TEST_F(FileFaultsTest, AwkwardNamesThroughExportConversionAndFilling) {
    struct Case {
        const char* what;
        std::string folder;
        std::string stem;  // the files are <stem>_1 and <stem>_2
    };
    std::string umlauts;
    for (int i = 0; i < 124; ++i) umlauts += "ä";  // 248 bytes: with "_1.obj", 254
    const Case cases[] = {
        {"spaces", "my cache", "Cube 01"},
        {"non-ASCII", "Würfel ☃", "Ärmel ☃"},
        {"the longest name", "long", std::string(249, 'w')},  // with "_1.obj", 255 bytes
        {"a long name of two-byte letters", "ää", umlauts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp.MakeFolder(c.folder);
        const std::string one = c.stem + "_1", two = c.stem + "_2";

        const fs::path exported = temp.MakeFolder(c.folder + "/exported");
        Export(Group({one, two}), exported);
        EXPECT_EQ(Names(exported), (std::vector<std::string>{one + ".ept", two + ".ept"}));
        EXPECT_EQ(ReadFileBytes(exported / (two + ".ept")), PointFileBytes(Frame(2)));

        ObjFiles(folder / "obj", {one + ".obj", two + ".obj"});
        const fs::path converted = temp.MakeFolder(c.folder + "/converted");
        Convert(folder / "obj", converted);
        EXPECT_EQ(Names(converted), (std::vector<std::string>{one + ".ept", two + ".ept"}));

        EptObject* object = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, c.what, Frame(0));
        scene::SetActiveObject(document, object);
        Fill(converted);
        EXPECT_EQ(KeyNames(object), (std::vector<std::string>{one + ".ept", two + ".ept"}));
        for (int f = 0; f < 2; ++f) {
            app::animation::EvaluateDocument(document, double(f));
            EXPECT_TRUE(SameValues(Points(object), Frame(float(f + 1)))) << "frame " << f;
        }
    }
    EXPECT_TRUE(app::messages::Log().empty());
}

// Ten thousand tiny point files, listed in byte order (f_0, f_1, f_10, f_100 ...), become one track
// in the order of their numbers, one frame apart; the frames in between play their own files.
TEST_F(FileFaultsTest, TenThousandPointFilesInOneTrack) {
    constexpr int Files = 10000;
    const fs::path folder = temp.MakeFolder("many");
    for (int n = 0; n < Files; ++n)
        WriteFileBytes(folder / ("f_" + std::to_string(n) + ".ept"), PointFileBytes(Frame(float(n))));
    Fill(folder);

    const auto& tracks = scene::Tracks(mesh);
    ASSERT_EQ(tracks.size(), 1u);
    EptNode* sequence = scene::Children(tracks[0])[0];
    const auto& keys = scene::Children(sequence);
    ASSERT_EQ(keys.size(), std::size_t{Files});
    for (int j = 0; j < Files; ++j) {
        const EptTime time = scene::KeyTime(keys[j]);
        ASSERT_EQ(scene::Parameter(keys[j], PathParameter), "f_" + std::to_string(j) + ".ept");
        ASSERT_EQ(time.numerator * 30, float(j) * time.denominator) << "key " << j;
    }
    const EptTime end = scene::SequenceEnd(sequence);
    EXPECT_EQ(end.numerator * 30, float(Files - 1) * end.denominator);

    const int readsBefore = Reads();
    for (int f : {0, 1234, 5000, Files - 1}) {
        app::animation::EvaluateDocument(document, double(f));
        EXPECT_TRUE(SameValues(Points(mesh), Frame(float(f)))) << "frame " << f;
    }
    EXPECT_LE(Reads() - readsBefore, 8) << "only the files around each frame are read";
    EXPECT_TRUE(app::messages::Log().empty());
}

}  // namespace
