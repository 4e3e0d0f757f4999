// The table of exchange formats and the one writer interface every row's writer implements: each
// row's writer is run through the same play (two animated objects and a still one, frames at half
// steps) and held to the contract: the files the row names and nothing else, the frames back bit for
// bit through the row's reader, a play that stops early or cannot write leaving no file half written.
// A new row is tested here by being a row.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/formats/cache_formats.h"
#include "tests/support/host_fixture.h"
#include "tests/support/point_bits.h"

namespace {

namespace fs = std::filesystem;
using ept_test::Bits;
using ept_test::Entries;

constexpr std::size_t FrameCount = 3;

// What a played scene holds: a triangle with texture coordinates and a pair of points, both animated,
// and a still quad.
struct Scene {
    std::vector<EptPoint> body{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<EptPoint> prop{{5, 5, 5}, {6, 5, 5}};
    std::vector<EptPoint> ground{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    std::vector<app::TextureCoordinate> uv{{0, 0}, {1, 0}, {0, 1}};
    std::vector<int32_t> triangle{0, 1, 2};
    std::vector<int32_t> quad{0, 1, 2, 3};
    std::vector<app::PlayedObject> objects;

    Scene() {
        objects.push_back({"Body", body.size(), true, body, uv, {{triangle, triangle}}});
        objects.push_back({"Prop", prop.size(), true, prop, {}, {}});
        objects.push_back({"Ground", ground.size(), false, ground, {}, {{quad, {}}}});
    }

    // Frame i's points of object k: moved along z by values no rounding keeps, -0 and a subnormal
    // among them (the bits of NaN and infinities, which not every format holds, are the readers' tests').
    std::vector<EptPoint> At(std::size_t k, std::size_t i) const {
        const float moves[] = {-0.0f, 0.1f, std::numeric_limits<float>::denorm_min()};
        std::vector<EptPoint> points(objects[k].restPoints.begin(), objects[k].restPoints.end());
        if (objects[k].animated)
            for (EptPoint& point : points) point.z += moves[i % 3] + static_cast<float>(k);
        return points;
    }
};

class CacheFormatsTest : public HostTest, public ::testing::WithParamInterface<const app::CacheFormat*> {
protected:
    const app::CacheFormat& Format() const { return *GetParam(); }

    // Plays `frames` of the scene's FrameCount through a fresh writer of the row into folder.
    std::unique_ptr<app::FrameWriter> Play(const fs::path& folder, std::size_t frames, bool& whole) {
        std::unique_ptr<app::FrameWriter> writer = Format().writer(Format());
        const app::PlayedFrames played{FrameCount, 1.0, 0.5, std::nullopt, 30};
        whole = writer->Start({folder.string(), "walk"}, scene.objects, played);
        for (std::size_t i = 0; whole && i < frames; ++i) {
            std::vector<std::vector<EptPoint>> points;
            std::vector<std::span<const EptPoint>> spans;
            for (std::size_t k = 0; k < scene.objects.size(); ++k) points.push_back(scene.At(k, i));
            for (const auto& p : points) spans.emplace_back(p);
            whole = writer->Frame(i, spans);
        }
        whole = whole && writer->Finish();
        return writer;
    }

    // The files the row says this play writes, by name.
    std::set<std::string> Expected() const {
        std::set<std::string> names;
        if (Format().layout == app::FileLayout::PerScene) return {app::PlayFileName(Format(), "walk")};
        for (const app::PlayedObject& object : scene.objects) {
            if (!object.animated) continue;
            if (Format().layout == app::FileLayout::PerObject)
                names.insert(app::PlayFileName(Format(), object.name));
            for (std::size_t i = 0; Format().layout == app::FileLayout::PerObjectAndFrame && i < FrameCount;
                 ++i)
                names.insert(app::PlayFileName(Format(), object.name, i));
        }
        return names;
    }

    Scene scene;
};

std::set<std::string> Names(const std::vector<std::string>& paths) {
    std::set<std::string> names;
    for (const std::string& path : paths) names.insert(fs::path(path).filename().string());
    return names;
}

TEST_P(CacheFormatsTest, APlayWritesTheFilesItsRowNamesAndNothingElse) {
    bool whole = false;
    const auto writer = Play(temp.Path(), FrameCount, whole);
    ASSERT_TRUE(whole) << writer->Error();
    EXPECT_EQ(Names(writer->Files()), Expected());
    const std::vector<std::string> entries = Entries(temp.Path());
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), Expected());
}

TEST_P(CacheFormatsTest, TheRowsReaderGivesBackEveryFrameBitForBit) {
    if (!app::IsImported(Format())) GTEST_SKIP() << "no reader";
    bool whole = false;
    ASSERT_TRUE(Play(temp.Path(), FrameCount, whole) && whole);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::unique_ptr<app::cache_io::FrameReader> reader = Format().reader();
        std::string error, warning;
        ASSERT_TRUE(reader->Open(temp.File(app::PlayFileName(Format(), scene.objects[k].name)),
                                 uint64_t{1} << 40, error, warning))
            << error;
        EXPECT_EQ(warning, "");
        ASSERT_EQ(reader->FrameCount(), static_cast<int32_t>(FrameCount));
        for (std::size_t i = 0; i < FrameCount; ++i) {
            std::vector<EptPoint> frame;
            ASSERT_TRUE(reader->Next(frame, error)) << error;
            EXPECT_EQ(Bits(frame), Bits(scene.At(k, i))) << scene.objects[k].name << " frame " << i;
        }
    }
}

TEST_P(CacheFormatsTest, APlayThatStopsEarlyIsNotWholeAndLeavesNoFileHalfWritten) {
    bool whole = true;
    const auto writer = Play(temp.Path(), FrameCount - 1, whole);
    EXPECT_FALSE(whole);
    EXPECT_NE(writer->Error().find(temp.Path().string()), std::string::npos) << writer->Error();
    // What is there is whole: a file per frame for the frames played, else nothing.
    const std::vector<std::string> entries = Entries(temp.Path());
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), Names(writer->Files()));
    if (Format().layout != app::FileLayout::PerObjectAndFrame) {
        EXPECT_EQ(entries.size(), 0u);
    }
}

TEST_P(CacheFormatsTest, AFolderThatCannotBeWrittenIsNamedWithNothingLeft) {
    app::faults::MakeUnwritable(temp.Path().string());
    bool whole = true;
    const auto writer = Play(temp.Path(), FrameCount, whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(writer->Error().rfind(temp.Path().string(), 0), 0u) << writer->Error();
    EXPECT_NE(writer->Error().find("Permission denied"), std::string::npos) << writer->Error();
    EXPECT_TRUE(writer->Files().empty());
    EXPECT_TRUE(Entries(temp.Path()).empty());
}

TEST_P(CacheFormatsTest, AWriterDroppedBeforeItsFinishLeavesNoPartialFile) {
    {
        std::unique_ptr<app::FrameWriter> writer = Format().writer(Format());
        ASSERT_TRUE(writer->Start({temp.Path().string(), "walk"}, scene.objects, {FrameCount, 0, 1, {}, 30}));
    }
    EXPECT_TRUE(Entries(temp.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryRow, CacheFormatsTest, ::testing::ValuesIn([] {
                             std::vector<const app::CacheFormat*> rows;
                             for (const app::CacheFormat& format : app::CacheFormats())
                                 rows.push_back(&format);
                             return rows;
                         }()),
                         [](const auto& info) { return std::string(info.param->name); });

TEST(CacheFormatTable, RowsAreFoundByNameAndImportedOnesBySuffixInAnyCase) {
    std::set<std::string_view> names;
    for (const app::CacheFormat& format : app::CacheFormats()) {
        EXPECT_TRUE(names.insert(format.name).second) << format.name << " twice";
        EXPECT_EQ(app::CacheFormatNamed(format.name), &format);
        EXPECT_FALSE(format.title.empty() || format.suffix.empty() || format.startFrameNote.empty())
            << format.name;
        std::string upper(format.suffix);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(app::ImportedCacheFormat(upper), app::IsImported(format) ? &format : nullptr) << upper;
    }
    EXPECT_EQ(app::CacheFormatNamed("PC2"), nullptr);  // --format takes the names as they are
    EXPECT_EQ(app::CacheFormatNamed(""), nullptr);
    EXPECT_EQ(app::ImportedCacheFormat("obj"), nullptr);  // an OBJ file is a scene, not a cache
    EXPECT_EQ(&app::DefaultCacheFormat(), app::CacheFormatNamed("obj"));
    EXPECT_EQ(app::ListedFormats(&app::CacheFormat::suffix, app::IsImported, "."), ".pc2 or .mdd");
}

// Every reader of outside input is fuzzed: a row that reads files has its target in the fuzz list,
// with its program and its seeds.
TEST(CacheFormatTable, EveryReaderHasAFuzzTarget) {
    std::set<std::string> targets;
    std::ifstream list(fs::path(EPT_SOURCE_DIR) / "fuzz" / "targets.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') targets.insert(line.substr(0, line.find(' ')));
    ASSERT_FALSE(targets.empty());
    for (const app::CacheFormat& format : app::CacheFormats()) {
        if (!app::IsImported(format)) continue;
        const std::string target(format.fuzzTarget);
        EXPECT_TRUE(targets.contains(target)) << format.name << ": " << target << " not in fuzz/targets.txt";
        EXPECT_TRUE(fs::exists(fs::path(EPT_SOURCE_DIR) / "fuzz" / (target + ".cpp"))) << target;
        EXPECT_FALSE(fs::is_empty(fs::path(EPT_SOURCE_DIR) / "fuzz" / "corpus" / target)) << target;
    }
}

TEST(CacheFormatTable, FileNamesOfAFramePerFileReadBackAsTheirFrameOnly) {
    const app::CacheFormat& obj = *app::CacheFormatNamed("obj");
    struct Case {
        const char* file;
        const char* object;
        std::optional<std::size_t> frame;
    };
    for (const Case& c :
         {Case{"Walk_0000.obj", "Walk", 0}, Case{"Walk_0012.obj", "Walk", 12},
          Case{"Walk_12345.obj", "Walk", 12345}, Case{"a_b_0003.obj", "a/b", 3},
          Case{"Walk_00012.obj", "Walk", std::nullopt},  // frame 12 is Walk_0012.obj
          Case{"Walk_012.obj", "Walk", std::nullopt}, Case{"Walk_0001.pc2", "Walk", std::nullopt},
          Case{"Run_0001.obj", "Walk", std::nullopt}, Case{"Walk_00x1.obj", "Walk", std::nullopt},
          Case{"Walk_99999999999999999999.obj", "Walk", std::nullopt}}) {
        EXPECT_EQ(app::PlayFileFrame(obj, app::FileLayout::PerObjectAndFrame, c.file, c.object), c.frame)
            << c.file;
        if (c.frame) {
            EXPECT_EQ(app::PlayFileName(obj, c.object, *c.frame), c.file);
        }
    }
    EXPECT_EQ(
        app::PlayFileFrame(*app::CacheFormatNamed("pc2"), app::FileLayout::PerObject, "Walk.pc2", "Walk"),
        std::nullopt);
    EXPECT_EQ(app::PlayFileName(*app::CacheFormatNamed("pc2"), "a:b", 7), "a_b.pc2");
}

TEST(CacheFormatTable, StartFramesAreRefusedWhereTheFormatCannotNumberThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* format;
        double start;
        bool taken;
    };
    for (const Case& c :
         {Case{"obj", 0, true}, Case{"obj", 24, true}, Case{"obj", -1, false}, Case{"obj", 1.5, false},
          Case{"pc2", -4.5, true}, Case{"obj", 1e9, true}, Case{"obj", 1.5e9, false}, Case{"pc2", nan, false},
          // Kept as a 32-bit float: every whole frame up to 2^24; as seconds, within half a frame
          // up to 2^23.
          Case{"pc2", 16777216, true}, Case{"pc2", -16777217, false}, Case{"pc2", 16777217, false},
          Case{"mdd", 8388608, true}, Case{"mdd", 8388609, false}, Case{"gltf", 8388609, false},
          Case{"pc2", std::numeric_limits<double>::infinity(), false}}) {
        EXPECT_EQ(app::StartFrameRefusal(*app::CacheFormatNamed(c.format), c.start).empty(), c.taken)
            << c.format << " " << c.start;
    }
}

}  // namespace
