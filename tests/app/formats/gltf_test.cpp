// The glTF writer's own rules: how faces and texture coordinates become vertices and triangles, and
// what it refuses before a byte is written (a file past 4 GiB, coordinates glTF cannot hold).
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/formats/gltf_mesh.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::Entries;

TEST(GltfMeshTest, PointsComeFirstAndAPointOfSeveralTextureCoordinatesIsRepeatedAfterThem) {
    const std::vector<int32_t> quad{0, 1, 2, 3}, quadTextures{0, 1, 2, 3};
    // The pentagon shares points 1 and 2 with the quad but names other textures for them, which
    // forces the two repeats; points 4, 5 and 6 are met here first, so they keep their own places.
    const std::vector<int32_t> pentagon{1, 4, 5, 6, 2}, pentagonTextures{4, 5, 6, 7, 5};
    // The line has too few corners for a triangle and outside names point 9 of only 7, so neither
    // adds to the triangles expected below.
    const std::vector<int32_t> line{0, 1}, outside{0, 1, 9}, noTextures{3, 2, 6};
    const std::vector<app::TextureCoordinate> uv{{0, 0},     {1, 0},        {1, 1},        {0, 1},
                                                 {0.25f, 0}, {0.5f, 0.25f}, {0.75f, 0.5f}, {1, 0.75f}};
    const std::vector<EptPoint> points(7);
    app::PlayedObject object{
        "Mesh",
        points.size(),
        true,
        points,
        uv,
        {{quad, quadTextures}, {pentagon, pentagonTextures}, {line, {}}, {outside, {}}, {noTextures, {}}}};
    const app::gltf::MeshLayout layout = app::gltf::LayOut(object);
    // Point 1 takes texture 1 in the quad and 4 in the pentagon, point 2 textures 2 and 5: each is
    // repeated once; a face without texture coordinates takes each point's first.
    EXPECT_EQ(layout.repeated, (std::vector<uint32_t>{1, 2}));
    // Each face is cut as a fan from its first corner. The pentagon's corners 1, 4, 5, 6, 2 become
    // vertices 7, 4, 5, 6, 8, since the repeats follow the 7 points, which gives 7 4 5, 7 5 6 and
    // 7 6 8.
    EXPECT_EQ(layout.triangles,
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 7, 4, 5, 7, 5, 6, 7, 6, 8, 3, 2, 6}));
    // Two floats for each of the 7 points and 2 repeats: vertex k has its u at 2k and its v at 2k
    // + 1.
    ASSERT_EQ(layout.textureCoordinates.size(), 2u * 9);
    EXPECT_EQ(layout.textureCoordinates[2 * 4], 0.5f);       // point 4: texture 5's u
    EXPECT_EQ(layout.textureCoordinates[2 * 4 + 1], 0.75f);  // and 1 - v
    EXPECT_EQ(layout.textureCoordinates[2 * 7 + 1], 1.0f);   // the repeat of point 1: texture 4
    EXPECT_EQ(layout.textureCoordinates[2 * 8], 0.5f);       // the repeat of point 2: texture 5
    // The faces still name textures, but with no coordinates behind them nothing is repeated.
    object.textureCoordinates = {};
    EXPECT_TRUE(app::gltf::LayOut(object).repeated.empty());
    EXPECT_TRUE(app::gltf::LayOut(object).textureCoordinates.empty());
}

class GltfWriterTest : public HostTest {
protected:
    // Plays the same points for every object in each frame and stops at the first step that fails,
    // so Finish runs only after all frames were taken. False does not say which step refused; the
    // writer stays in the member so that its Error can still be read.
    bool Play(std::span<const app::PlayedObject> objects, std::size_t frames,
              std::span<const EptPoint> each) {
        const app::CacheFormat& format = *app::CacheFormatNamed("gltf");
        writer = format.writer(format);
        bool whole =
            writer->Start({temp.Path().string(), "scene"}, objects, {frames, 0, 1, std::nullopt, 30});
        std::vector<std::span<const EptPoint>> points(objects.size(), each);
        for (std::size_t i = 0; whole && i < frames; ++i) whole = writer->Frame(i, points);
        return whole && writer->Finish();
    }

    std::unique_ptr<app::FrameWriter> writer;
};

TEST_F(GltfWriterTest, AFilePastFourGibibytesIsRefusedAtItsStartWithTheStepThatFits) {
    // 1.5 million points over 255 frames: about 4.3 GiB of differences.
    const std::vector<EptPoint> points(1'500'000);
    const app::PlayedObject objects[] = {{"Big", points.size(), true, points, {}, {}}};
    const app::CacheFormat& format = *app::CacheFormatNamed("gltf");
    writer = format.writer(format);
    EXPECT_FALSE(writer->Start({temp.Path().string(), "scene"}, objects, {255, 10, 0.5, std::nullopt, 30}));
    // A frame takes 1.5 million times 12 bytes, 18 MB, so 238 frames are the most below 4 GiB.
    // From 10 by 0.5 the 238th stands at 10 + 237 * 0.5 = 128.5; step 1 covers the whole range
    // with 128 frames.
    EXPECT_NE(writer->Error().find(
                  "255 frames would make a GLB of about 4.3 GiB, more than the 4 GiB one can hold; "
                  "--step 1 or --frames 10:128.5 would fit"),
              std::string::npos)
        << writer->Error();
    EXPECT_TRUE(Entries(temp.Path()).empty());
}

TEST_F(GltfWriterTest, CoordinatesThatAreNotFiniteNumbersFailThePlayWithNothingWritten) {
    // NaN compares false with everything while an infinity has its place in the order, so a check
    // by comparison could catch one and miss the other.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        const std::vector<EptPoint> points{{0, 0, 0}, {bad, 1, 0}};
        for (bool animated : {true, false}) {
            const app::PlayedObject objects[] = {{"Odd", points.size(), animated, points, {}, {}}};
            EXPECT_FALSE(Play(objects, 2, points)) << animated;
            EXPECT_NE(writer->Error().find("Odd: "), std::string::npos) << writer->Error();
            EXPECT_NE(writer->Error().find("not a finite number, which glTF cannot hold"), std::string::npos);
            EXPECT_TRUE(Entries(temp.Path()).empty());
        }
    }
}

TEST_F(GltfWriterTest, AFrameFarFromTheFirstForAFloatFailsThePlay) {
    // Both are finite, but their difference of 6e38 is past the greatest float, about 3.4e38.
    // Start is given only the first, so it has nothing to refuse yet.
    const std::vector<EptPoint> first{{-3e38f, 0, 0}}, far{{3e38f, 0, 0}};
    const app::PlayedObject objects[] = {{"Far", 1, true, first, {}, {}}};
    const app::CacheFormat& format = *app::CacheFormatNamed("gltf");
    writer = format.writer(format);
    ASSERT_TRUE(writer->Start({temp.Path().string(), "scene"}, objects, {2, 0, 1, std::nullopt, 30}));
    const std::span<const EptPoint> frames[][1] = {{first}, {far}};
    EXPECT_TRUE(writer->Frame(0, frames[0]));
    EXPECT_FALSE(writer->Frame(1, frames[1]));
    EXPECT_NE(writer->Error().find("further from the first frame than a float32 can tell"),
              std::string::npos);
}

}  // namespace
