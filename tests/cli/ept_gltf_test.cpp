// ept play --format gltf from the outside, read back by a small GLB reader of this test's own (the
// container, accessors dense, sparse and all-zero, the compression extension through meshoptimizer's
// decoder) that evaluates the morph targets at every animation time and half way between two, and
// holds them against the OBJ frames ept plays at the same frames and half frames.
//
// The scene (tests/fixtures/cloth): a 3 x 3 grid "Cloth" whose middle column has a texture seam, so
// three of its points are repeated after the nine, played over five frames of which the fourth is
// the first again (a still frame) and the fifth moves one point (a sparse one); and a still "Ground".
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;
using Json = nlohmann::json;

uint32_t Le32(const std::string& bytes, std::size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A GLB file: its JSON, and every buffer view's bytes as a viewer sees them (decoded when compressed).
class Glb {
public:
    explicit Glb(const std::string& bytes) {
        EXPECT_EQ(Le32(bytes, 0), 0x46546C67u);  // "glTF"
        EXPECT_EQ(Le32(bytes, 4), 2u);
        EXPECT_EQ(Le32(bytes, 8), bytes.size());
        const uint32_t jsonLength = Le32(bytes, 12);
        EXPECT_EQ(Le32(bytes, 16), 0x4E4F534Au);
        EXPECT_EQ(jsonLength % 4, 0u);
        json = Json::parse(bytes.substr(20, jsonLength));
        const std::size_t bin = 20 + jsonLength;
        EXPECT_EQ(Le32(bytes, bin + 4), 0x004E4942u);
        const std::string chunk = bytes.substr(bin + 8, Le32(bytes, bin));
        EXPECT_EQ(json["buffers"][0]["byteLength"], chunk.size());
        for (const Json& view : json["bufferViews"]) {
            const std::size_t length = view["byteLength"];
            if (!view.contains("extensions")) {
                EXPECT_EQ(view["buffer"], 0);
                views_.push_back(chunk.substr(view.value("byteOffset", 0), length));
                continue;
            }
            const Json& packed = view["extensions"]["EXT_meshopt_compression"];
            const auto* from = reinterpret_cast<const unsigned char*>(chunk.data()) +
                               packed["byteOffset"].get<std::size_t>();
            std::string decoded(length, '\0');
            const std::size_t count = packed["count"], stride = packed["byteStride"],
                              size = packed["byteLength"];
            const int failed = packed["mode"] == "ATTRIBUTES"
                                   ? meshopt_decodeVertexBuffer(decoded.data(), count, stride, from, size)
                                   : meshopt_decodeIndexBuffer(decoded.data(), count, stride, from, size);
            EXPECT_EQ(failed, 0) << view;
            views_.push_back(decoded);
        }
    }

    // An accessor's values, components in a row: zeros, then its view's, then its sparse values.
    template <typename T>
    std::vector<T> Values(std::size_t index) const {
        const Json& accessor = json["accessors"][index];
        const std::size_t components = accessor["type"] == "VEC3" ? 3 : accessor["type"] == "VEC2" ? 2 : 1;
        std::vector<T> values(accessor["count"].get<std::size_t>() * components, T{});
        if (accessor.contains("bufferView")) {
            const std::string& view = views_.at(accessor["bufferView"]);
            EXPECT_EQ(view.size(), values.size() * sizeof(T));
            std::memcpy(values.data(), view.data() + accessor.value("byteOffset", 0),
                        values.size() * sizeof(T));
        }
        if (accessor.contains("sparse")) {
            const Json& sparse = accessor["sparse"];
            const std::string& indices = views_.at(sparse["indices"]["bufferView"]);
            const std::string& given = views_.at(sparse["values"]["bufferView"]);
            for (std::size_t i = 0; i < sparse["count"]; ++i)
                std::memcpy(&values[Le32(indices, 4 * i) * components],
                            given.data() + i * components * sizeof(T), components * sizeof(T));
        }
        return values;
    }

    // The node's mesh's vertex positions at time t, as a viewer computes them in float32: the base
    // plus every target at its weight, the weights interpolated linearly between the times.
    std::vector<float> PositionsAt(std::size_t node, float t) const {
        const Json& primitive =
            json["meshes"][json["nodes"][node]["mesh"].get<std::size_t>()]["primitives"][0];
        std::vector<float> positions = Values<float>(primitive["attributes"]["POSITION"]);
        if (!primitive.contains("targets")) return positions;
        const Json& sampler = json["animations"][0]["samplers"][0];
        EXPECT_EQ(sampler["interpolation"], "LINEAR");
        const std::vector<float> times = Values<float>(sampler["input"]);
        const std::vector<float> weights = Values<float>(sampler["output"]);
        const std::size_t targets = primitive["targets"].size();
        std::size_t k = 0;
        while (k + 2 < times.size() && times[k + 1] <= t) ++k;
        const float x =
            times.size() < 2 ? 0.0f : std::clamp((t - times[k]) / (times[k + 1] - times[k]), 0.0f, 1.0f);
        for (std::size_t j = 0; j < targets; ++j) {
            const float w = weights[k * targets + j] * (1 - x) +
                            (times.size() < 2 ? 0 : weights[(k + 1) * targets + j] * x);
            if (w == 0) continue;
            const std::vector<float> delta = Values<float>(primitive["targets"][j]["POSITION"]);
            for (std::size_t i = 0; i < positions.size(); ++i) positions[i] += w * delta[i];
        }
        return positions;
    }

    Json json;

private:
    std::vector<std::string> views_;
};

// The points of an OBJ frame ept wrote, x y z in a row.
std::vector<float> ObjPoints(const fs::path& file) {
    std::ifstream in(file);
    std::vector<float> points;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        for (float value; word == "v" && words >> value;) points.push_back(value);
    }
    return points;
}

// Within one float32 rounding of the values compared (a sum of the base and a difference rounds once
// per term), measured at the larger of their magnitudes.
void ExpectClose(const std::vector<float>& got, const std::vector<float>& wanted, const std::string& what) {
    ASSERT_EQ(got.size(), wanted.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const float scale = std::max({1.0f, std::fabs(got[i]), std::fabs(wanted[i])});
        EXPECT_LE(std::fabs(got[i] - wanted[i]), 2 * std::numeric_limits<float>::epsilon() * scale)
            << what << " coordinate " << i << ": " << got[i] << " against " << wanted[i];
    }
}

class EptGltfTest : public EptTest {
protected:
    void SetUp() override {
        EptTest::SetUp();
        const fs::path fixture = fs::path(EPT_SOURCE_DIR) / "tests" / "fixtures" / "cloth";
        fs::copy(fixture, temp.Path() / "cloth", fs::copy_options::recursive);
        scene = (temp.Path() / "cloth" / "scene.eptscene").string();
        const std::string points = temp.File("points").string();
        ASSERT_EQ(Run("convert " + Quoted((temp.Path() / "cloth" / "frames").string()) + " " + Quoted(points))
                      .exitCode,
                  0);
        const EptOutcome filled = Run("fill " + Quoted((temp.Path() / "cloth" / "scene.obj").string()) + " " +
                                      Quoted(points) + " --object Cloth");
        ASSERT_EQ(filled.exitCode, 0) << filled.err;
    }

    EptOutcome Play(const std::string& options, const std::string& folder) {
        return Run("play " + Quoted(scene) + " " + options + " --out " + Quoted(temp.File(folder).string()));
    }

    std::string scene;
};

TEST_F(EptGltfTest, MorphTargetsGiveEptsFramesAtEveryTimeAndItsBlendsHalfWay) {
    ASSERT_EQ(Play("--format obj --per-object", "frames").exitCode, 0);
    ASSERT_EQ(Play("--format obj --per-object --step 0.5", "halves").exitCode, 0);
    for (const char* compress : {"", " --compress"}) {
        SCOPED_TRACE(compress);
        const std::string folder = std::string("glb") + (*compress ? "-compressed" : "");
        const EptOutcome played = Play(std::string("--format gltf") + compress, folder);
        ASSERT_EQ(played.exitCode, 0) << played.err;
        EXPECT_NE(played.out.find("wrote 1 glTF file of 1 animated object"), std::string::npos) << played.out;
        EXPECT_EQ(Entries(temp.File(folder)), std::vector<std::string>{"scene.glb"});
        const Glb glb(temp.ReadBytes(folder + "/scene.glb"));
        EXPECT_EQ(glb.json.contains("extensionsRequired"), *compress != '\0');

        ASSERT_EQ(glb.json["nodes"].size(), 2u);
        EXPECT_EQ(glb.json["nodes"][0]["name"], "Cloth");
        EXPECT_EQ(glb.json["nodes"][1]["name"], "Ground");
        EXPECT_FALSE(glb.json["nodes"][0].contains("translation"));
        const std::vector<float> times = glb.Values<float>(glb.json["animations"][0]["samplers"][0]["input"]);
        ASSERT_EQ(times.size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(times[k], static_cast<float>(k / 30.0));
            const std::vector<float> at = glb.PositionsAt(0, times[k]);
            const std::vector<float> obj =
                ObjPoints(temp.File("frames/Cloth_000" + std::to_string(k) + ".obj"));
            // The nine points first, in their order; the seam's three repeats move with their points.
            ExpectClose(std::vector<float>(at.begin(), at.begin() + 27), obj, "frame " + std::to_string(k));
            for (auto [repeat, point] : {std::pair{9, 1}, {10, 4}, {11, 7}})
                for (int c = 0; c < 3; ++c) EXPECT_EQ(at[3 * repeat + c], at[3 * point + c]);
            if (k == 4) continue;
            const std::vector<float> half = glb.PositionsAt(0, (times[k] + times[k + 1]) / 2);
            const std::vector<float> blend =
                ObjPoints(temp.File("halves/Cloth_000" + std::to_string(2 * k + 1) + ".obj"));
            ExpectClose(std::vector<float>(half.begin(), half.begin() + 27), blend,
                        "half way after frame " + std::to_string(k));
        }
        EXPECT_EQ(glb.PositionsAt(1, 0.0f), (std::vector<float>{-1, -1, -1, 3, -1, -1, 3, 3, -1, -1, 3, -1}));

        const Json& cloth = glb.json["meshes"][0]["primitives"][0];
        // Four quads as fans; (u, 1 - v), the seam's repeats with the right faces' u.
        EXPECT_EQ(glb.Values<uint32_t>(cloth["indices"]).size(), 4u * 2 * 3);
        const std::vector<float> uv = glb.Values<float>(cloth["attributes"]["TEXCOORD_0"]);
        ASSERT_EQ(uv.size(), 2u * 12);
        EXPECT_EQ((std::vector<float>{uv[2], uv[3], uv[18], uv[19]}),
                  (std::vector<float>{0.5f, 1.0f, 0.55f, 1.0f}));
        // The fourth frame is the first again: its target holds no bytes; the fifth moves one point and
        // its repeat, which only the uncompressed file keeps as sparse values.
        const Json& still = glb.json["accessors"][cloth["targets"][2]["POSITION"].get<std::size_t>()];
        EXPECT_FALSE(still.contains("bufferView") || still.contains("sparse")) << still;
        const Json& one = glb.json["accessors"][cloth["targets"][3]["POSITION"].get<std::size_t>()];
        EXPECT_EQ(one.contains("sparse"), *compress == '\0') << one;
        if (!*compress) {
            EXPECT_EQ(one["sparse"]["count"], 2);
        }
    }
}

TEST_F(EptGltfTest, StartFrameAndRateShiftTheTimes) {
    ASSERT_EQ(Play("--format gltf --fps 24 --start-frame 12 --frames 1:3", "glb").exitCode, 0);
    const Glb glb(temp.ReadBytes("glb/scene.glb"));
    EXPECT_EQ(glb.Values<float>(glb.json["animations"][0]["samplers"][0]["input"]),
              (std::vector<float>{12 / 24.0f, 13 / 24.0f, 14 / 24.0f}));
    EXPECT_EQ(glb.json["meshes"][0]["extras"]["targetNames"], (Json{"frame 13", "frame 14"}));
}

// What glTF cannot hold is refused before anything is written, with what would fit.
TEST_F(EptGltfTest, PlaysAGlbCannotHoldAreRefusedWithNothingWritten) {
    struct Case {
        const char* options;
        int exitCode;
        const char* said;
    };
    for (const Case& c :
         {Case{"--frames 0:299", 1,
               "300 frames make 299 morph targets, more than the 255 every browser's viewer "
               "holds; --step 2 or --frames 0:255 would fit"},
          Case{"--frames -2:2", 1,
               "the first frame written, -2, is at -0.06666667 s, and glTF times start at 0"},
          Case{"--start-frame -1", 2,
               "--start-frame: -1: glTF times start at 0 s, so the first frame is 0 or more"},
          Case{"--format pc2 --compress", 2, "--compress: only gltf compresses its streams, not pc2"}}) {
        const std::string options = std::string(c.options).find("--format") == std::string::npos
                                        ? std::string("--format gltf ") + c.options
                                        : c.options;
        const EptOutcome played = Play(options, "refused");
        EXPECT_EQ(played.exitCode, c.exitCode) << c.options << ": " << played.err;
        EXPECT_NE(played.err.find(c.said), std::string::npos) << c.options << ": " << played.err;
        EXPECT_TRUE(Entries(temp.File("refused")).empty()) << c.options;
    }
}

}  // namespace
