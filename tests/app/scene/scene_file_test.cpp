// Saved scenes: what is saved comes back whole (every point bit for bit, the nodes through their
// registered types), and a bad file or a failed save leaves nothing half done behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "app/files/faults.h"
#include "app/formats/base64.h"
#include "app/formats/byte_order.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/memory.h"
#include "app/services/module_contract.h"
#include "app/services/table.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/host_fixture.h"
#include "tests/support/module_fixture.h"
#include "tests/support/point_bits.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;

// Everything a document holds that a file can keep, as text: floats as their bits, texts as their
// bytes, so two documents compare equal only when a file could not tell them apart.
void Describe(const std::vector<EptNode*>& nodes, std::ostringstream& out, const std::string& indent);

// Writes each parameter as its id, "=" and the text's bytes in hex, so the id 1000 with the text
// "ab" becomes " 1000=61.62.". A node without a parameter store adds nothing, and so reads the
// same as one whose store is empty.
void DescribeTexts(EptNode* node, std::ostringstream& out) {
    if (!node->parameters) return;
    for (const auto& [id, text] : node->parameters->texts) {
        out << " " << id << "=";
        // The loop variable is unsigned so that a byte such as 0xf6 prints as f6; a signed char
        // would widen to a negative int and print as fffffff6. Going back to std::dec keeps the
        // ids and corner numbers that follow decimal.
        for (unsigned char byte : text) out << std::hex << int(byte) << std::dec << ".";
    }
}

// Compares a time as it is stored, not by the moment it means: 1/25 gives "3f800000/41c80000", and
// 2/50 would give another text although both are the same instant. A -0 numerator is told apart
// from 0 too.
std::string TimeBits(EptTime time) {
    std::ostringstream out;
    out << std::hex << std::bit_cast<uint32_t>(time.numerator) << "/"
        << std::bit_cast<uint32_t>(time.denominator);
    return out.str();
}

// Puts one node on one line and then goes through Describe for its children, two spaces deeper.
// The indentation is what records the parent, so a key that came back under the wrong sequence or
// on the wrong level changes the text.
void DescribeNode(EptNode* node, std::ostringstream& out, const std::string& indent) {
    out << indent << scene::KindWord(node->kind) << " " << node->pluginId;
    if (node->kind == EPT_KIND_KEY) out << " at " << TimeBits(scene::KeyTime(node));
    // Insert flags are read for sequences only, and times for keys and sequences only; a track's
    // line has just its kind, its plug-in id and its parameters.
    if (node->kind == EPT_KIND_SEQUENCE)
        out << " from " << TimeBits(scene::SequenceStart(node)) << " to "
            << TimeBits(scene::SequenceEnd(node)) << " flags " << node->insertFlags;
    DescribeTexts(node, out);
    out << "\n";
    Describe(scene::Children(node), out, indent + "  ");
}

void Describe(const std::vector<EptNode*>& nodes, std::ostringstream& out, const std::string& indent) {
    for (EptNode* node : nodes) DescribeNode(node, out, indent);
}

// Walks one object and everything below it: name, points, texture coordinates, faces, then the
// tracks, then the child objects. The order is fixed by the lists themselves and nothing is
// sorted, so a changed order of faces, tracks or children counts as a difference.
void DescribeObject(EptObject* object, std::ostringstream& out, const std::string& indent) {
    out << indent << "object " << object->type << " ";
    for (unsigned char byte : object->name) out << std::hex << int(byte) << std::dec << ".";
    out << "\n" << indent << " points";
    for (uint32_t bits : Bits(scene::Points(object))) out << " " << std::hex << bits << std::dec;
    out << "\n" << indent << " texture coordinates";
    for (const app::TextureCoordinate& coordinate : scene::TextureCoordinates(object))
        for (float value : {coordinate.u, coordinate.v, coordinate.w})
            out << " " << std::hex << std::bit_cast<uint32_t>(value) << std::dec;
    for (const scene::Face& face : scene::Faces(object)) {
        // Whether the corners number the object's own points or the points of the whole scene is
        // part of the face. The same numbers mean other points in the other kind, so the label has
        // to differ.
        out << "\n" << indent << (face.local ? " face" : " document face");
        for (int32_t corner : face.corners) out << " " << corner;
        // A face without texture corners gets no "textures" word, which keeps the corners and the
        // texture corners from running into one list of numbers.
        if (!face.textureCorners.empty()) out << " textures";
        for (int32_t corner : face.textureCorners) out << " " << corner;
    }
    out << "\n";
    Describe(scene::Tracks(object), out, indent + "  ");
    for (EptObject* child : scene::Children(object)) DescribeObject(child, out, indent + "  ");
}

// The text of a whole document, made to be compared with that of another document. Pointers differ
// between two documents, so the active object is written as its place among all objects. With no
// active object the search ends past the last one and the place equals the number of objects.
std::string Described(EptDocument* document) {
    std::ostringstream out;
    out << "frame rate " << scene::FrameRate(document) << "\n";
    const std::vector<EptObject*> all = scene::AllObjects(document);
    const auto active = std::find(all.begin(), all.end(), scene::ActiveObject(document));
    out << "active " << (active - all.begin()) << "\n";
    for (EptObject* object : scene::Objects(document)) DescribeObject(object, out, "");
    return out.str();
}

// RichDocument as the first version of the format saved it: faces as lists of corners.
constexpr const char* FirstVersionScene = EPT_SOURCE_DIR "/tests/app/scene/fixtures/version_1.eptscene";

// A block of a saved scene: base64 of little-endian 32-bit whole numbers.
std::string Block(const std::vector<int32_t>& values) {
    // Makes the packed form the face members of the current version use, so a test can put bad
    // numbers into a block that is itself well formed. Block({3, 4}) is the eight bytes 03 00 00
    // 00 04 00 00 00, which gives "AwAAAAQAAAA=".
    return app::Base64(app::PackedBytes(values.data(), values.size(), app::ByteOrder::Little));
}

// Runs the scene file code against fake track, sequence and key types that count their live data
// objects. Each test may leave its documents standing: the teardown frees them and then checks
// that the count is back at 0.
class SceneFileTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetFakes();
        // The allocators used by Node and by the load find their types through this registration,
        // so it has to succeed before a test runs. A fatal failure here makes GoogleTest skip the
        // test body.
        ASSERT_TRUE(RegisterFakeTrackTypes(app::PointCacheId, "Cache"));
    }
    void TearDown() override {
        // The scene goes first: the count below is only 0 once the nodes of all documents are
        // gone, and the host must still be up while they are destroyed.
        app::scene::ResetScene();
        EXPECT_EQ(Fakes().liveNodeObjects, 0) << "every data object destroyed";
        HostTest::TearDown();
    }

    // Every kind other than track and sequence ends up at the key allocator, so callers must pass
    // one of the three node kinds. The one plug-in id serves all three, as types are registered
    // for each kind separately.
    EptNode* Node(int32_t kind) {
        const EptHostInterface& table = *app::HostInterface();
        return kind == EPT_KIND_TRACK      ? table.AllocateTrack(app::PointCacheId)
               : kind == EPT_KIND_SEQUENCE ? table.AllocateSequence(app::PointCacheId)
                                           : table.AllocateKey(app::PointCacheId);
    }

    // A track of one sequence over `frames` keys at 25 frames a second, as the track filler makes.
    void AddTrack(EptObject* object, int frames, float keyTime = 0) {
        // `keyTime` is the numerator of the first key's time only; the other keys take their frame
        // number. `frames` should stay at 10 or below, as the names put "000" before the number:
        // frame 9 gives walk_0009.ept, frame 10 would give walk_00010.ept.
        const EptHostInterface& table = *app::HostInterface();
        EptNode* track = Node(EPT_KIND_TRACK);
        EptNode* sequence = Node(EPT_KIND_SEQUENCE);
        scene::SetParameter(sequence, app::PathParameter, "/caches/walk");
        table.SetSequenceStart(sequence, {0, 25});
        // The end is the time of the last key, not one frame past it: 3 frames run from 0/25 to
        // 2/25.
        table.SetSequenceEnd(sequence, {static_cast<float>(frames - 1), 25});
        for (int frame = 0; frame < frames; ++frame) {
            EptNode* key = Node(EPT_KIND_KEY);
            scene::SetParameter(key, app::PathParameter, "walk_000" + std::to_string(frame) + ".ept");
            scene::SetParameter(key, 1005, "ünïcode ✓");
            scene::SetParameter(key, 1006, "/caches/f\xf6lder\xed\xa0\x80");  // no UTF-8: kept byte for byte
            table.SetKeyTime(key, {frame == 0 ? keyTime : static_cast<float>(frame), 25});
            table.InsertKey(sequence, key);
        }
        // The flags given here are kept in the sequence's insertFlags, and the round trip test
        // expects to find them there after loading.
        table.InsertSequence(track, sequence, EPT_INSERT_SEQUENCE);
        table.InsertTrack(object, track);
    }

    // Every kind of float a point can hold, faces of both kinds, nesting, and a track.
    EptDocument* RichDocument() {
        // The other tests lean on the exact shape built here. The bad file cases address its parts
        // by index and expect messages with its counts: 4 points, faces of 3 and 4 corners, 3
        // texture coordinates and 3 face statements in the first object. The stored scene of the
        // first version must also describe the same as this document. Change one and the others
        // have to follow.
        EptDocument* document = scene::CreateDocument();
        scene::SetFrameRate(document, 25);
        const float inf = std::numeric_limits<float>::infinity();
        // Values that plain decimal text or arithmetic would lose: -0, the smallest subnormal
        // (1e-45f rounds to the bits 00000001), infinities, and two NaNs with payloads. 0xffa00005
        // is a signalling NaN with its sign set, and a calculation on the way through would set
        // its quiet bit.
        std::vector<EptPoint> points = {
            {0.1f, -0.0f, 1e-45f},
            {std::bit_cast<float>(0x7fc00001u), std::bit_cast<float>(0xffa00005u), inf},
            {-inf, std::numeric_limits<float>::max(), std::numeric_limits<float>::min()},
            {3.0f, 1.0f / 3.0f, -123456.789f},
        };
        EptObject* mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", points);
        // Packed, these faces are the corner counts {3, 4} and the corners {0, 1, 2, 3, 2, 1, 0}.
        // The second face has no texture corners, so both the face with them and the face without
        // them pass through the file.
        scene::Faces(mesh) = {{{0, 1, 2}, true, {2, 0, 1}}, {{3, 2, 1, 0}, true, {}}};
        scene::TextureCoordinates(mesh) = {
            {0.25f, 0.5f, 0.0f}, {1.0f, -0.0f, 0.5f}, {std::bit_cast<float>(0x7fc00001u), 1e-45f, 0.0f}};
        // As an OBJ file's materials, groups and smoothing stood among the faces, one after the last.
        scene::FaceStatements(mesh) = {{0, "usemtl wood"}, {0, "s 1"}, {2, "g W\xe4lder"}};
        document->materialLibraries = {"/caches/wood.mtl", "/caches/ünïcode.mtl"};
        document->objectsOfOneFile = true;
        AddTrack(mesh, 3);
        EptObject* group = scene::AddObject(document, nullptr, EPT_OBJECT_GROUP, "Gr\xfcppe");
        EptObject* child = scene::AddObject(document, group, EPT_OBJECT_MESH, "Würfel/Seite:1", {{1, 2, 3}});
        // These corners count through the points of the whole scene. The child has one point of
        // its own, so 4 would be out of range there, but the scene has 4 + 1 = 5 points and 4 is
        // the last of them.
        scene::Faces(child) = {{{4, 0, 1}, false, {}}};
        scene::AddObject(document, group, EPT_OBJECT_MESH, "");
        // The active object is a nested one, so a load that looked for it only among the top-level
        // objects would be noticed.
        scene::SetActiveObject(document, child);
        return document;
    }

    std::string Save(EptDocument* document, const std::string& name) {
        // A function that returns a value cannot use ASSERT_TRUE, so a failed save is reported
        // here and the test goes on with whatever bytes the file holds.
        std::string error;
        EXPECT_TRUE(app::SaveScene(document, temp.File(name).string(), error)) << error;
        return temp.ReadBytes(name);
    }
};

// Checks the loaded document member by member, so that a failure names what was lost, and then
// saves it again. The second save also catches a loss in anything the file holds that has no check
// of its own.
TEST_F(SceneFileTest, ASavedSceneLoadsBackWholeAndSavesToTheSameBytes) {
    EptDocument* original = RichDocument();
    std::string saved = Save(original, "walk.eptscene");
    std::vector<EptObject*> originalObjects = scene::Objects(original);

    // Switched on after the original is built and saved, so it is the nodes made by the load that
    // meet it. A load that set the saved parameters before the type's own initialisation would
    // lose the sequence's folder.
    Fakes().initializeSetsPath = true;  // as the module's nodes empty parameter 1000 when made
    int nodesBefore = Fakes().liveNodeObjects;
    std::string error;
    std::string file = temp.File("walk.eptscene").string();
    EptDocument* loaded = app::LoadScene(file, error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(scene::DocumentPath(loaded), file) << "the file search starts beside the scene";
    EXPECT_EQ(scene::FrameRate(loaded), 25);
    // The original is still alive, so the count has to be exactly double. Fewer would mean nodes
    // made without their type, more would mean some made and not used.
    EXPECT_EQ(Fakes().liveNodeObjects, 2 * nodesBefore) << "every node made by its type's allocator";

    std::vector<EptObject*> objects = scene::Objects(loaded);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->name, "Walker");
    EXPECT_EQ(objects[0]->type, EPT_OBJECT_MESH);
    // Compared as bits, since a NaN never equals itself as a float and -0 would pass for 0.
    EXPECT_EQ(Bits(scene::Points(objects[0])), Bits(scene::Points(originalObjects[0])))
        << "NaN payloads, -0, infinities, subnormals bit for bit";
    ASSERT_EQ(scene::Faces(objects[0]).size(), 2u);
    EXPECT_EQ(scene::Faces(objects[0])[1].corners, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(scene::Faces(objects[0])[0].textureCorners, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_TRUE(scene::Faces(objects[0])[1].textureCorners.empty());
    const std::vector<app::TextureCoordinate>& textures = scene::TextureCoordinates(objects[0]);
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(std::bit_cast<uint32_t>(textures[1].v), 0x80000000u);
    EXPECT_EQ(textures[1].w, 0.5f);
    EXPECT_EQ(std::bit_cast<uint32_t>(textures[2].u), 0x7fc00001u) << "bit for bit, as points";
    const std::vector<app::FaceStatement>& statements = scene::FaceStatements(objects[0]);
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[1].beforeFace, 0u);
    EXPECT_EQ(statements[1].text, "s 1");
    EXPECT_EQ(statements[2].beforeFace, 2u);
    EXPECT_EQ(statements[2].text, "g W\xe4lder") << "bytes that are no UTF-8 as they were";
    EXPECT_EQ(loaded->materialLibraries, original->materialLibraries);
    EXPECT_TRUE(loaded->objectsOfOneFile);
    std::vector<EptObject*> children = scene::Children(objects[1]);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->name, "Würfel/Seite:1");
    EXPECT_FALSE(scene::Faces(children[0])[0].local);
    EXPECT_TRUE(scene::TextureCoordinates(children[0]).empty());
    // Pointer equality demands the child of the loaded document; an active object still pointing
    // into the original would fail here.
    EXPECT_EQ(scene::ActiveObject(loaded), children[0]);

    ASSERT_EQ(scene::Tracks(objects[0]).size(), 1u);
    EptNode* track = scene::Tracks(objects[0])[0];
    EXPECT_EQ(track->pluginId, app::PointCacheId);
    ASSERT_EQ(scene::Children(track).size(), 1u);
    EptNode* sequence = scene::Children(track)[0];
    EXPECT_EQ(scene::Parameter(sequence, app::PathParameter), "/caches/walk")
        << "saved parameters replace the initial ones";
    EXPECT_EQ(scene::SequenceEnd(sequence).numerator, 2.0f);
    EXPECT_EQ(sequence->insertFlags, EPT_INSERT_SEQUENCE);
    ASSERT_EQ(scene::Children(sequence).size(), 3u);
    EptNode* key = scene::Children(sequence)[2];
    EXPECT_EQ(scene::Parameter(key, app::PathParameter), "walk_0002.ept");
    EXPECT_EQ(scene::Parameter(key, 1005), "ünïcode ✓");
    EXPECT_EQ(scene::Parameter(key, 1006), "/caches/f\xf6lder\xed\xa0\x80");
    EXPECT_EQ(objects[1]->name, "Gr\xfcppe");
    EXPECT_EQ(scene::KeyTime(key).numerator, 2.0f);
    EXPECT_EQ(scene::KeyTime(key).denominator, 25.0f);
    EXPECT_EQ(app::HostInterface()->GetKeySequence(key), sequence);
    EXPECT_EQ(scene::LooseNodeCount(), 0u);

    // Equal bytes also require that the save writes the same document in the same way each time,
    // with nothing in it that depends on the run or on the file's name.
    EXPECT_EQ(Save(loaded, "again.eptscene"), saved);
}

// Scenes saved by the first version of the format load as they were saved.
TEST_F(SceneFileTest, ASceneOfTheFirstVersionLoadsAsItWasSaved) {
    std::string error;
    EptDocument* loaded = app::LoadScene(FirstVersionScene, error);
    ASSERT_NE(loaded, nullptr) << error;
    // The stored file never changes, so any change to what RichDocument holds and Described writes
    // makes this fail. Face statements, material libraries and objectsOfOneFile are not part of
    // that text and are checked in the round trip test.
    EXPECT_EQ(Described(loaded), Described(RichDocument()));

    // Saved again, it is a scene of this version, with the faces packed, and holds the same.
    const nlohmann::json saved = nlohmann::json::parse(Save(loaded, "again.eptscene"));
    // A load does not make the document remember the version it came from: saving writes the
    // current version and, with it, the faces as an object of packed blocks instead of a list.
    EXPECT_EQ(saved["version"], app::SceneFileVersion);
    EXPECT_TRUE(saved["objects"][0]["faces"].is_object());
    EptDocument* again = app::LoadScene(temp.File("again.eptscene").string(), error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(Described(again), Described(loaded));
}

TEST_F(SceneFileTest, ADocumentWithoutObjectsRoundTrips) {
    EptDocument* document = scene::CreateDocument();
    std::string saved = Save(document, "empty.eptscene");
    std::string error;
    EptDocument* loaded = app::LoadScene(temp.File("empty.eptscene").string(), error);
    ASSERT_NE(loaded, nullptr) << error;
    // 30 is the rate a new document has without being told. The filled document uses 25, so there
    // a rate that was not read from the file would show.
    EXPECT_EQ(scene::FrameRate(loaded), 30);
    EXPECT_EQ(scene::ActiveObject(loaded), nullptr);
    EXPECT_EQ(Save(loaded, "again.eptscene"), saved);
}

// Each case is a scene with one thing wrong. The load must return null, give one line that starts
// with the file's path and contains the expected reason, and take back whatever it had made up to
// that point.
TEST_F(SceneFileTest, BadFilesAreOneLineNamingTheFileAndLeaveNothingBehind) {
    std::string good = Save(RichDocument(), "good.eptscene");
    // The document was only needed for its bytes. Left alive, its nodes would be counted as
    // leftovers of every case below.
    app::scene::ResetScene();
    ASSERT_EQ(Fakes().liveNodeObjects, 0);
    const std::string first = ept_test::ReadFileBytes(FirstVersionScene);
    // The saved file, or the one saved by the first version, with one thing changed.
    auto editedFrom = [&](const std::string& saved, const std::function<void(nlohmann::json&)>& change) {
        // Editing the parsed JSON keeps the rest of the file valid, so the case fails for the one
        // change and not for broken syntax.
        nlohmann::json json = nlohmann::json::parse(saved);
        change(json);
        return json.dump(2);
    };
    auto edited = [&](const std::function<void(nlohmann::json&)>& change) {
        return editedFrom(good, change);
    };
    auto editedFirst = [&](const std::function<void(nlohmann::json&)>& change) {
        return editedFrom(first, change);
    };
    // The saved file with one text replaced.
    auto replaced = [&](const std::string& text, const std::string& by) {
        // Works on the text because a parsed JSON object holds each key once and could not express
        // a member given twice. It depends on the exact spacing the save writes and changes the
        // first match only; if the text is not found, the test fails instead of trying the
        // unchanged file.
        std::string bytes = good;
        const std::size_t at = bytes.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? bytes : bytes.replace(at, text.size(), by);
    };
    // Builds a scene of objects that each hold one child. Every level has all its members and is
    // closed again, so the depth is the only thing to object to. The cases use 1001, one level
    // past the limit of 1000, and 100,000, where recursing without a limit could exhaust the
    // stack.
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) {
            open += R"({"name": "", "type": 5140, "pointCount": 0, "points": "", "faceCount": 0,)"
                    R"( "faces": {"cornerCounts": "", "corners": ""}, "tracks": [], "children": [)";
            close += "]}";
        }
        return R"({"format": "ept scene", "version": 2, "frameRate": 30, "activeObject": null, "objects": [)" +
               open + close + "]}";
    };
    // The return type is spelled out as a reference; without it the lambda would return a copy and
    // the edits would never reach the file.
    auto firstKeys = [](nlohmann::json& json) -> nlohmann::json& {
        return json["objects"][0]["tracks"][0]["sequences"][0]["keys"];
    };

    struct Case {
        const char* what;
        std::string bytes;  // written as the file; empty: not written
        const char* reason;
        // Lets an unchanged good file fail, because the fake allocators return no node while it
        // loads.
        bool refuseAllocation = false;
    };
    const Case cases[] = {
        {"missing", "", "no such file"},
        {"an OBJ file", "v 0 0 0\nv 1 0 0\nf 1 2\n", "not a saved scene"},
        {"JSON of something else", "{\"objects\": []}", "not a saved scene"},
        {"broken JSON", "{\"format\": \"ept scene\", [}", "not a saved scene: no valid JSON at byte"},
        {"cut short", good.substr(0, good.size() / 2), "cut short"},
        {"a newer version", edited([](auto& json) { json["version"] = 3; }), "version 3 is newer"},
        {"a key type no plug-in registered, after nodes were made",
         edited([&](auto& json) { firstKeys(json)[1]["plugin"] = 7; }),
         "keys[1]: no plug-in registered a key type with id 7"},
        {"a track type no plug-in registered",
         edited([](auto& json) { json["objects"][0]["tracks"][0]["plugin"] = 8; }),
         "tracks[0]: no plug-in registered a track type with id 8"},
        {"a type whose allocator refuses", good, "made no node", true},
        {"points that are no base64", edited([](auto& json) { json["objects"][0]["points"] = "*AAA"; }),
         "points: not the base64"},
        {"fewer points than announced", edited([](auto& json) { json["objects"][0]["pointCount"] = 5; }),
         "of 5 points"},
        {"a point count the file does not hold",
         edited([](auto& json) { json["objects"][0]["pointCount"] = 2147483647; }), "of 2147483647 points"},
        {"a listed face beyond the points",
         editedFirst([](auto& json) { json["objects"][0]["faces"][1][3] = 4; }), "faces[1]: no point 4"},
        {"a listed corner that is no number",
         editedFirst([](auto& json) { json["objects"][0]["faces"][1][2] = "2"; }),
         "faces[1][2]: not a 32-bit whole number"},
        {"a listed texture corner beyond the texture coordinates",
         editedFirst([](auto& json) { json["objects"][0]["faces"][0]["textureCorners"][1] = 3; }),
         "faces[0]: no texture coordinate 3"},
        {"listed texture corners of another count than the corners",
         editedFirst([](auto& json) { json["objects"][0]["faces"][0]["textureCorners"].erase(0); }),
         "faces[0].textureCorners: 2 for 3 corners"},
        {"a listed document face beyond the scene", editedFirst([](auto& json) {
             // The scene has 5 points, numbered 0 to 4, so 6 is past the end even when counted
             // through all objects.
             json["objects"][1]["children"][0]["faces"][0]["documentCorners"][0] = 6;
         }),
         "no point 6 in the scene"},
        {"faces listed in a file of the packed version", edited([&](auto& json) {
             // The file still says version 2. The version decides which form of faces is expected,
             // so a list that would be right in version 1 is refused here.
             json["objects"][0]["faces"] = nlohmann::json::parse(first)["objects"][0]["faces"];
         }),
         "objects[0].faces: not a JSON object"},
        {"a face beyond the points", edited([](auto& json) {
             // Still seven corners, so the block has the right length and only the value is wrong.
             // With the counts {3, 4} the last corner belongs to face 1, and the object's points
             // end at 3.
             json["objects"][0]["faces"]["corners"] = Block({0, 1, 2, 3, 2, 1, 4});
         }),
         "objects[0].faces[1]: no point 4"},
        {"a corner below 0", edited([](auto& json) {
             json["objects"][0]["faces"]["corners"] = Block({0, -1, 2, 3, 2, 1, 0});
         }),
         "objects[0].faces[0]: no point -1"},
        {"a face without corners", edited([](auto& json) {
             // 7 + 0 still adds up to the seven corners present, so the sum is no help and the
             // empty face has to be found by itself.
             json["objects"][0]["faces"]["cornerCounts"] = Block({7, 0});
         }),
         "objects[0].faces[1]: a face without corners"},
        {"corner counts past the corners", edited([](auto& json) {
             // 3 + 2000000000 still fits a 32-bit number, yet at four bytes a corner it asks for
             // 8,000,000,012 bytes where the block holds 28. The load must answer with an error
             // and not try to provide for that many.
             json["objects"][0]["faces"]["cornerCounts"] = Block({3, 2000000000});
         }),
         "faces.corners: not the base64 of the 2000000003 or more corners the corner counts announce"},
        {"fewer corners than the counts announce", edited([](auto& json) {
             // The counts announce 3 + 3 = 6 corners while the block holds 7. The length has to
             // match exactly, so corners left over are refused as well.
             json["objects"][0]["faces"]["cornerCounts"] = Block({3, 3});
         }),
         "faces.corners: not the base64 of 6 corners"},
        {"a face count the file does not hold",
         edited([](auto& json) { json["objects"][0]["faceCount"] = 2147483647; }),
         "faces.cornerCounts: not the base64 of 2147483647 corner counts"},
        {"corners that are no base64", edited([](auto& json) {
             std::string block = Block({0, 1, 2, 3, 2, 1, 0});
             // One character in the middle is replaced by one outside the base64 alphabet. The
             // length stays that of 7 corners, so checking the length alone would let it through.
             block[5] = '*';
             json["objects"][0]["faces"]["corners"] = block;
         }),
         "faces.corners: not the base64 of 7 corners"},
        {"a texture corner beyond the texture coordinates", edited([](auto& json) {
             // Texture corners lie in step with the corners, and -1 stands for none: the first
             // three belong to face 0, the four -1 to face 1. Of the three texture coordinates 2
             // is the last, so 3 is refused.
             json["objects"][0]["faces"]["textureCorners"] = Block({2, 3, 1, -1, -1, -1, -1});
         }),
         "objects[0].faces[0]: no texture coordinate 3"},
        {"texture coordinates for some corners of a face only", edited([](auto& json) {
             // The -1 is only allowed for all corners of a face together. Face 1 gets {-1, 0, -1,
             // -1}, and its first -1 is then reported as a coordinate that does not exist.
             json["objects"][0]["faces"]["textureCorners"] = Block({2, 0, 1, -1, 0, -1, -1});
         }),
         "objects[0].faces[1]: no texture coordinate -1"},
        {"fewer texture corners than corners", edited([](auto& json) {
             // Three entries would cover face 0, but the block must have one for each of the seven
             // corners, with -1 where a face has none.
             json["objects"][0]["faces"]["textureCorners"] = Block({2, 0, 1});
         }),
         "faces.textureCorners: not the base64 of 7 texture corners"},
        {"document faces out of order", edited([](auto& json) {
             // The list names the faces whose corners count through the scene, each once and in
             // rising order. The child has one face, so 0 is the only number possible and a second
             // 0 does not rise.
             json["objects"][1]["children"][0]["faces"]["documentFaces"] = Block({0, 0});
         }),
         "documentFaces: not the base64 of ascending face numbers below 1"},
        {"a document face that is not there",
         edited([](auto& json) { json["objects"][1]["children"][0]["faces"]["documentFaces"] = Block({1}); }),
         "documentFaces: not the base64 of ascending face numbers below 1"},
        {"fewer texture coordinates than announced",
         edited([](auto& json) { json["objects"][0]["textureCoordinateCount"] = 4; }),
         "textureCoordinates: not the base64 of 4 texture coordinates"},
        {"a document face beyond the scene", edited([](auto& json) {
             json["objects"][1]["children"][0]["faces"]["corners"] = Block({6, 0, 1});
         }),
         "objects[1].children[0].faces[0]: no point 6 in the scene"},
        {"a member given twice", replaced("\"frameRate\": 25,", "\"frameRate\": 25, \"frameRate\": 30,"),
         "scene.frameRate: given twice"},
        {"a parameter given twice",
         replaced("\"1000\": \"walk_0001.ept\",",
                  "\"1000\": \"walk_0001.ept\", \"1000\": \"walk_0002.ept\","),
         "scene.objects[0].tracks[0].sequences[0].keys[1].parameters.1000: given twice"},
        {"a number of 400 digits", replaced("\"frameRate\": 25", "\"frameRate\": " + std::string(400, '7')),
         "scene.frameRate: not a 32-bit whole number"},
        {"a member of the wrong type", edited([](auto& json) { json["objects"][0]["name"] = 12; }),
         "name: not a text"},
        {"a missing member", edited([](auto& json) { json.erase("frameRate"); }), "\"frameRate\" is missing"},
        {"a frame rate of 0", edited([](auto& json) { json["frameRate"] = 0; }), "frameRate: not above 0"},
        {"parameters under no id",
         edited([&](auto& json) { firstKeys(json)[2]["parameters"]["x"] = "walk.ept"; }), "no parameter id"},
        {"a text that is no text", edited([](auto& json) {
             // A text that is no UTF-8 is kept in the file as an object with the member "bytes".
             // This one has that form, but its content is no base64, so there is no text to get
             // from it.
             json["objects"][0]["name"] = {{"bytes", "*"}};
         }),
         "name: not a text"},
        {"a key time that is no time", edited([&](auto& json) { firstKeys(json)[2]["time"] = {1}; }),
         "keys[2].time: not a time"},
        {"a key time over the denominator 0", edited([&](auto& json) {
             // Two whole numbers have the form of a time, so it takes the separate check of the
             // denominator to refuse them.
             firstKeys(json)[2]["time"] = {1, 0};
         }),
         "keys[2].time: a time over the denominator 0"},
        {"objects nested without end",
         [] {
             // The 20,000 objects are opened and never closed, and the file ends there. The
             // expected reason is the missing end and not the depth, although the depth is also
             // far above 1000.
             std::string nested;
             for (int i = 0; i < 20000; ++i) nested += R"({"name": "", "type": 5140, "children": [)";
             return R"({"format": "ept scene", "version": 1, "frameRate": 30, "objects": [)" + nested;
         }(),
         "cut short"},
        {"objects nested too deep", nested(1001), "nested deeper than 1000 levels"},
        {"objects nested 100,000 deep", nested(100000), "nested deeper than 1000 levels"},
        {"an active object that is not there", edited([](auto& json) { json["activeObject"] = 9; }),
         "no object 9"},
        {"a face statement beyond the faces",
         edited([](auto& json) { json["objects"][0]["faceStatements"][2][0] = 3; }),
         "faceStatements[2]: no face 3"},
        {"a face statement without its text",
         edited([](auto& json) { json["objects"][0]["faceStatements"][0] = {0}; }), "not a face and a text"},
        {"a material library that is no text", edited([](auto& json) { json["materialLibraries"][1] = 5; }),
         "materialLibraries[1]"},
        {"objects of one file that is no truth", edited([](auto& json) { json["objectsOfOneFile"] = 1; }),
         "objectsOfOneFile: not true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path file = temp.File("bad.eptscene");
        // All cases share one file name. Without removing the previous case's file the "missing"
        // case, which writes nothing, would load that one.
        std::filesystem::remove(file);
        if (!c.bytes.empty()) temp.WriteBytes("bad.eptscene", c.bytes);
        Fakes().refuseAllocation = c.refuseAllocation;
        std::string error;
        EXPECT_EQ(app::LoadScene(file.string(), error), nullptr);
        // Reset right after the load, before any check, so the refusal cannot reach beyond this
        // case.
        Fakes().refuseAllocation = false;
        // Searching backwards from position 0 can only match at the very start, so this demands
        // that the message begins with the path.
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Keeps the message short even when the bad content is long: the 400 digit number, for
        // one, must not be quoted whole.
        EXPECT_LT(error.size(), file.string().size() + 300) << error;
        EXPECT_TRUE(scene::Documents().empty()) << "no document left";
        EXPECT_EQ(scene::LooseNodeCount(), 0u);
        // Matters most where the failure comes late, such as the unknown type at keys[1], when the
        // track, the sequence and keys[0] have already been made.
        EXPECT_EQ(Fakes().liveNodeObjects, 0) << "no data object left";
    }

    std::string error;
    EXPECT_EQ(app::LoadScene(temp.MakeFolder("folder.eptscene").string(), error), nullptr);
    EXPECT_NE(error.find("a folder"), std::string::npos) << error;
    // This is the unchanged scene the cases were made from, so the only thing left to stop the
    // load is the missing permission.
    app::faults::MakeUnreadable(temp.File("good.eptscene"));
    EXPECT_EQ(app::LoadScene(temp.File("good.eptscene").string(), error), nullptr);
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}

// A save may fail while the document is turned into text or while the file is written. In both
// cases the scene saved before must keep its bytes, and nothing else may remain in the folder.
TEST_F(SceneFileTest, AFailedSaveKeepsThePreviousSceneAndLeavesNoTemporaryFile) {
    EptDocument* document = RichDocument();
    std::string previous = Save(document, "walk.eptscene");
    // A time that JSON cannot hold: the save stops before anything is written.
    EptObject* mesh = scene::Objects(document)[0];
    // A NaN is fine in a point, which is stored as packed bits, but a key's time is a plain JSON
    // number and JSON has none for it. Only the first key of this second track gets it.
    AddTrack(mesh, 2, std::numeric_limits<float>::quiet_NaN());
    std::string error;
    std::string file = temp.File("walk.eptscene").string();
    EXPECT_FALSE(app::SaveScene(document, file, error));
    EXPECT_EQ(error, file + ": a node's time is not a finite number");
    EXPECT_EQ(temp.ReadBytes("walk.eptscene"), previous);

    // Failures of the file system itself, each met with the previous scene in place where there can
    // be one: a folder taking no new files, a disk that fills up, a target that is a folder, a
    // target in no folder.
    scene::FreeDocument(document);
    // A new document without the NaN time. With the old one every save below would stop before
    // reaching the file system, and none of the faults would be tried.
    document = RichDocument();
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
        std::function<void()> fault;
    };
    // The disk fills after half the size of the previous scene. The same content is being saved,
    // so the failure comes in the middle of writing. The last two cases need no fault, as the path
    // itself cannot be written to.
    const Case cases[] = {
        {"unwritable folder", file, "Permission denied", [&] { app::faults::MakeUnwritable(temp.Path()); }},
        {"full disk", file, "No space left", [&] { app::faults::FillDiskAfter(previous.size() / 2); }},
        {"a folder", temp.MakeFolder("folder.eptscene").string(), "directory", [] {}},
        {"no folder", temp.File("nowhere/walk.eptscene").string(), "No such file", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        EXPECT_FALSE(app::SaveScene(document, c.file, error));
        // Cleared before the checks, so that reading the previous scene back and the next case
        // meet a working file system again.
        app::faults::Clear();
        EXPECT_EQ(error.rfind(c.file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(temp.ReadBytes("walk.eptscene"), previous);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp.File("folder.eptscene")));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        entries.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order, so they are sorted before the
    // comparison.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder.eptscene", "walk.eptscene"}))
        << "no temporary file left";
    app::faults::Clear();
    ::chmod(file.c_str(), 0640);
    // Saving works again once the faults are gone. The mode was set to 0640 beforehand because a
    // save that puts a new file in place of the old one would otherwise give it the mode of a
    // newly made file.
    EXPECT_TRUE(app::SaveScene(document, file, error)) << error;
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read)
        << "a replaced scene keeps its mode";
}

}  // namespace

namespace {

// With the built module: its node types remake the saved tracks, its `Initialize` (which empties
// parameter 1000) runs before the saved parameters come back, and a scene moved with its cache still
// plays, as the module's file search starts at the document's path, the scene file's.
class SceneFileModuleTest : public ModuleTest {
protected:
    // One point file per frame, every point at (frame, frame, frame).
    void WriteCache(const std::string& folder, int frames) {
        // Each file holds two points, as many as the mesh in CachedScene. Frame 2 gives (2, 2, 2)
        // and (2, -2, 0), so the frame can be read off the values, and points that changed places
        // would be noticed. With "000" before the number, frames stay below 10.
        for (int frame = 0; frame < frames; ++frame) {
            float value = static_cast<float>(frame);
            temp.WriteBytes(folder + "/walk_000" + std::to_string(frame) + ".ept",
                            ept_test::PointFileBytes({{value, value, value}, {value, -value, 0}}));
        }
    }

    // Builds a mesh whose points rest at 9, a value the cache files written here do not contain,
    // so points that were never played stand out. The key times are over 30, the rate a new
    // document has, so key n lies at frame n.
    EptDocument* CachedScene(const std::string& folder, int frames) {
        const EptHostInterface& table = *app::HostInterface();
        EptDocument* document = scene::CreateDocument();
        EptObject* mesh =
            scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Walker", {{9, 9, 9}, {9, 9, 9}});
        EptNode* track = table.AllocateTrack(app::PointCacheId);
        EptNode* sequence = table.AllocateSequence(app::PointCacheId);
        scene::SetParameter(sequence, app::PathParameter, folder);
        table.SetSequenceEnd(sequence, {static_cast<float>(frames - 1), 30});
        for (int frame = 0; frame < frames; ++frame) {
            EptNode* key = table.AllocateKey(app::PointCacheId);
            scene::SetParameter(key, app::PathParameter, "walk_000" + std::to_string(frame) + ".ept");
            table.SetKeyTime(key, {static_cast<float>(frame), 30});
            table.InsertKey(sequence, key);
        }
        table.InsertSequence(track, sequence, EPT_INSERT_SEQUENCE);
        table.InsertTrack(mesh, track);
        return document;
    }

    // Evaluating leaves its result in the first object's points. They are returned as a copy, so
    // the frames kept by a test do not change when a later frame is evaluated.
    std::vector<EptPoint> PlayedAt(EptDocument* document, double frame) {
        app::animation::EvaluateDocument(document, frame);
        return scene::Points(scene::Objects(document)[0]);
    }
};

TEST_F(SceneFileModuleTest, ASceneMovedWithItsCachePlaysTheSameFrames) {
    WriteCache("shot/cache", 3);
    EptDocument* original = CachedScene(temp.File("shot/cache").string(), 3);
    std::string error;
    ASSERT_TRUE(app::SaveScene(original, temp.File("shot/walk.eptscene").string(), error)) << error;
    std::vector<std::vector<EptPoint>> frames;
    for (double frame : {0.0, 1.5, 2.0}) frames.push_back(PlayedAt(original, frame));
    // Frame 1.5 lies halfway between two keys, so each value is the mean of its neighbours: (1 +
    // 2) / 2 = 1.5, and -1.5 for the mirrored one. This makes sure the comparison after the move
    // is with frames that were really played.
    EXPECT_EQ(Bits(frames[1]), Bits({{1.5f, 1.5f, 1.5f}, {1.5f, -1.5f, 0}}));
    scene::FreeDocument(original);

    // Scene and cache move together. The folder named in the sequence is gone after this, so the
    // points can only come from the cache that now stands beside the scene.
    std::filesystem::rename(temp.File("shot"), temp.File("moved"));
    EptDocument* loaded = app::LoadScene(temp.File("moved/walk.eptscene").string(), error);
    ASSERT_NE(loaded, nullptr) << error;
    EptNode* sequence = scene::Children(scene::Tracks(scene::Objects(loaded)[0])[0])[0];
    // The saved path comes back as it was written, even though that folder no longer exists; the
    // load does not rewrite it to the new place.
    EXPECT_EQ(scene::Parameter(sequence, app::PathParameter), temp.File("shot/cache").string())
        << "the module's Initialize emptied it; the saved folder came back";
    EXPECT_EQ(scene::Parameter(scene::Children(sequence)[2], app::PathParameter), "walk_0002.ept");
    std::size_t i = 0;
    for (double frame : {0.0, 1.5, 2.0}) {
        SCOPED_TRACE(frame);
        // The index advances once per pass, so this list of frames must stay the same, and in the
        // same order, as the one that filled `frames`.
        EXPECT_EQ(Bits(PlayedAt(loaded, frame)), Bits(frames[i++]));
    }
}

// The late failure once more, now with the built module's own node types, whose memory is counted
// through the host's blocks instead of a fake's counter.
TEST_F(SceneFileModuleTest, ABadSceneLeavesNoModuleObjectBehind) {
    WriteCache("cache", 2);
    std::string good;
    {
        EptDocument* document = CachedScene(temp.File("cache").string(), 2);
        std::string error;
        ASSERT_TRUE(app::SaveScene(document, temp.File("good.eptscene").string(), error)) << error;
        good = temp.ReadBytes("good.eptscene");
        // Freed before the blocks are counted below; otherwise this document's nodes would be part
        // of the number the failed load is measured against.
        scene::FreeDocument(document);
    }
    // The last key names a type the module does not register: the track, the sequence and the first
    // key are made by then, and must all go back to the module.
    nlohmann::json json = nlohmann::json::parse(good);
    json["objects"][0]["tracks"][0]["sequences"][0]["keys"][1]["plugin"] = 1002494;
    temp.WriteBytes("bad.eptscene", json.dump());
    // Counted after the good document is gone and before the load, so it holds just what outlives
    // a scene. The check at the end asks for exactly this number: a block more is a node not given
    // back, a block fewer is something freed that was not the load's.
    std::size_t modulesOwn = app::memory::OutstandingBlocks();  // its registrations
    std::string error;
    EXPECT_EQ(app::LoadScene(temp.File("bad.eptscene").string(), error), nullptr);
    EXPECT_NE(error.find("no plug-in registered a key type with id 1002494"), std::string::npos) << error;
    EXPECT_TRUE(scene::Documents().empty());
    EXPECT_EQ(scene::LooseNodeCount(), 0u);
    EXPECT_EQ(app::memory::OutstandingBlocks(), modulesOwn) << app::memory::LeakReport();
}

}  // namespace
