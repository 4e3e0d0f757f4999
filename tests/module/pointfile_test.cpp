#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/files/name_gate.h"
#include "app/scene/scene.h"
#include "app/services/binary_files.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"
#include "host/host.h"
#include "sources/pointfile.h"
#include "tests/support/host_fixture.h"

namespace {

using ept::Point;
using ept::Stack;
using ept_test::ModulePath;
using ept_test::ModuleText;

// The file format spelled out byte by byte, independent of the machine's byte order.
void AppendLittle(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string Encode(int32_t count, const std::vector<float>& values) {
    std::string bytes;
    AppendLittle(bytes, static_cast<uint32_t>(count));
    for (float value : values) AppendLittle(bytes, std::bit_cast<uint32_t>(value));
    return bytes;
}

std::vector<float> Flatten(const std::vector<EptPoint>& points) {
    std::vector<float> values;
    for (const EptPoint& p : points) values.insert(values.end(), {p.x, p.y, p.z});
    return values;
}

std::vector<float> Flatten(const Stack<Point>& points) {
    std::vector<float> values;
    for (int32_t i = 0; i < points.count; ++i) {
        const Point& p = points.elements[i];
        values.insert(values.end(), {p.x, p.y, p.z});
    }
    return values;
}

// Floats compared by their bits, so that NaN payloads and the sign of zero count.
std::vector<uint32_t> Bits(const std::vector<float>& values) {
    std::vector<uint32_t> bits;
    for (float value : values) bits.push_back(std::bit_cast<uint32_t>(value));
    return bits;
}

class PointFileTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        document = app::scene::CreateDocument();
    }

    EptObject* Object(std::vector<EptPoint> points, int32_t type = EPT_OBJECT_MESH,
                      std::string name = "Cube") {
        return app::scene::AddObject(document, nullptr, type, std::move(name), std::move(points));
    }

    void Write(EptObject* object, const std::string& name) {
        ept::WritePointFile(object, ModulePath(temp.File(name)));
    }

    std::vector<float> Read(const std::string& name) {
        Stack<Point> points;
        ept::ReadPointFile(ModulePath(temp.File(name)), points);
        return Flatten(points);
    }

    static const std::vector<std::string>& Messages() { return app::messages::Log(); }

    EptDocument* document = nullptr;
};

TEST_F(PointFileTest, ThreePointsAreFortyBytesInThePointArraysOrder) {
    const std::vector<EptPoint> points = {{1.0f, 2.0f, 3.0f}, {-4.5f, 5.25f, 6.0f}, {7.0f, 8.0f, 1e-3f}};
    Write(Object(points), "three.ept");
    const std::string bytes = temp.ReadBytes("three.ept");
    EXPECT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes, Encode(3, Flatten(points)));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PointFileTest, WriteThenReadGivesBackEveryBit) {
    const auto f = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<EptPoint> points = {
        {-0.0f, 0.0f, inf},
        {-inf, f(0x7FC00001), f(0xFFBADBAD)},           // quiet NaNs with payloads
        {f(0x7F800001), f(0x00000001), f(0x807FFFFF)},  // a signalling NaN, subnormals
        {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 1.0f / 3.0f},
    };
    // Enough points to cross the host's buffer many times over.
    for (int i = 0; i < 30000; ++i) points.push_back({f(0x3F800000u + i), f(0xBF000000u - i), f(i * 977u)});

    Write(Object(points), "round.ept");
    EXPECT_EQ(temp.ReadBytes("round.ept"), Encode(static_cast<int32_t>(points.size()), Flatten(points)));
    EXPECT_EQ(Bits(Read("round.ept")), Bits(Flatten(points)));
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<float> expected;
};

TEST_F(PointFileTest, ReadsWhatTheCountAnnouncesWithZerosWhereDataIsMissing) {
    const ReadCase cases[] = {
        {"count 0", Encode(0, {}), {}},
        {"no bytes at all", "", {}},
        {"too short for the count", std::string("\x02\x00", 2), {}},
        {"count 0 with values after it", Encode(0, {1, 2, 3}), {}},
        {"one point", Encode(1, {1, 2, 3}), {1, 2, 3}},
        {"values past the count", Encode(1, {1, 2, 3, 4, 5, 6}), {1, 2, 3}},
        {"count 2, one point", Encode(2, {1, 2, 3}), {1, 2, 3, 0, 0, 0}},
        {"count 2, a point and a half", Encode(2, {1, 2, 3, 4}), {1, 2, 3, 4, 0, 0}},
        {"a value cut short", Encode(1, {1, 2}) + std::string(2, '\0'), {1, 2, 0}},
        {"count 3, only the count", Encode(3, {}), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        temp.WriteBytes("case.ept", c.bytes);
        EXPECT_EQ(Read("case.ept"), c.expected);
    }
    EXPECT_TRUE(Messages().empty());
}

// A file far shorter than its count costs the disk what the file holds, not a read per missing
// value: the host's file remembers its end. The outcome is the same N points, zeros past the data.
TEST_F(PointFileTest, AShortFileIsReadAtTheSpeedOfTheFile) {
    constexpr int32_t Announced = 1000000;
    constexpr std::size_t HostBuffer = 64 * 1024;
    struct Case {
        const char* name;
        int32_t pointsHeld;
    };
    const Case cases[] = {{"only the count", 0}, {"a tenth of the points", Announced / 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> held(3 * static_cast<std::size_t>(c.pointsHeld));
        for (std::size_t i = 0; i < held.size(); ++i) held[i] = static_cast<float>(i + 1);
        const std::string bytes = Encode(Announced, held);
        temp.WriteBytes("short.ept", bytes);

        const std::uint64_t before = app::DiskReads();
        const std::vector<float> values = Read("short.ept");
        const std::uint64_t reads = app::DiskReads() - before;
        // One read per buffer the file fills, and the one that meets its end.
        EXPECT_LE(reads, bytes.size() / HostBuffer + 2);

        ASSERT_EQ(values.size(), 3u * Announced);
        EXPECT_TRUE(std::equal(held.begin(), held.end(), values.begin()));
        EXPECT_TRUE(std::all_of(values.begin() + static_cast<std::ptrdiff_t>(held.size()), values.end(),
                                [](float v) { return v == 0.0f; }));
    }
}

// The three hosts a module may meet: one with the block calls, one of version 7500 whose table ends
// before them (here: the slots hold traps that must never be called), and one of 7501 that leaves them
// null. Each entry a point file uses is counted, so that each way is seen to be the way taken.
struct EntryCalls {
    int perValueReads = 0;
    int perValueWrites = 0;
    int blockReads = 0;
    int blockWrites = 0;
    int traps = 0;
};
EntryCalls calls;

int32_t CountedReadFloat32(EptBinaryFile* file, float* out) {
    ++calls.perValueReads;
    return app::HostInterface()->ReadFloat32(file, out);
}
int32_t CountedWriteFloat32(EptBinaryFile* file, float value) {
    ++calls.perValueWrites;
    return app::HostInterface()->WriteFloat32(file, value);
}
size_t CountedReadArray(EptBinaryFile* file, float* out, size_t count) {
    ++calls.blockReads;
    return app::HostInterface()->ReadFloat32Array(file, out, count);
}
size_t CountedWriteArray(EptBinaryFile* file, const float* values, size_t count) {
    ++calls.blockWrites;
    return app::HostInterface()->WriteFloat32Array(file, values, count);
}
size_t TrapReadArray(EptBinaryFile*, float*, size_t) {
    ++calls.traps;
    return 0;
}
size_t TrapWriteArray(EptBinaryFile*, const float*, size_t) {
    ++calls.traps;
    return 0;
}

struct HostKind {
    const char* name;
    int32_t version;
    bool blockCalls;  // the entries set; else null or, below 7501, traps
};
const HostKind HostKinds[] = {
    {"block calls", EPT_INTERFACE_VERSION, true},
    {"version 7500", 7500, false},
    {"version 7501 without block calls", EPT_BLOCK_FILE_INTERFACE_VERSION, false},
};

class PointFileBothWaysTest : public PointFileTest {
protected:
    void Bind(const HostKind& kind) {
        table = *app::HostInterface();
        table.version = kind.version;
        table.ReadFloat32 = CountedReadFloat32;
        table.WriteFloat32 = CountedWriteFloat32;
        const bool old = kind.version < EPT_BLOCK_FILE_INTERFACE_VERSION;
        table.ReadFloat32Array = kind.blockCalls ? CountedReadArray : old ? TrapReadArray : nullptr;
        table.WriteFloat32Array = kind.blockCalls ? CountedWriteArray : old ? TrapWriteArray : nullptr;
        calls = {};
        host::BindInterface(&table);
    }

    // The calls made match the host: all through the block calls, or all one per value.
    static void ExpectWay(const HostKind& kind) {
        EXPECT_EQ(calls.traps, 0);
        if (kind.blockCalls) {
            EXPECT_EQ(calls.perValueReads + calls.perValueWrites, 0);
        } else {
            EXPECT_EQ(calls.blockReads + calls.blockWrites, 0);
        }
    }

    void TearDown() override {
        host::BindInterface(app::HostInterface());
        PointFileTest::TearDown();
    }

    EptHostInterface table{};
};

// values, then zeros up to the count's three coordinates a point; nothing for a count of 0 or below.
std::vector<float> Padded(int32_t count, std::vector<float> values) {
    if (count <= 0) return {};
    values.resize(3 * static_cast<std::size_t>(count), 0.0f);
    return values;
}

std::vector<float> Numbered(std::size_t n) {
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = std::bit_cast<float>(static_cast<uint32_t>(0x3F800000u + 977u * i));
    return values;
}

TEST_F(PointFileBothWaysTest, EveryHostReadsTheSamePointsFromWholeShortAndHostileFiles) {
    // Long enough that the data ends past several of the host's buffers, at a value and mid-value.
    const std::vector<float> longData = Numbered(3 * 30000 - 2);
    const ReadCase cases[] = {
        {"whole", Encode(3, Numbered(9)), Numbered(9)},
        {"short by a point", Encode(3, Numbered(6)), Padded(3, Numbered(6))},
        {"short mid-point", Encode(3, Numbered(7)), Padded(3, Numbered(7))},
        {"ends mid-value", Encode(2, Numbered(4)) + std::string(3, '\x7F'), Padded(2, Numbered(4))},
        {"count 0", Encode(0, Numbered(3)), {}},
        {"negative count", Encode(-3, Numbered(9)), {}},
        {"only part of the count", std::string("\x02\x00", 2), {}},
        {"a million announced, nothing behind", Encode(1000000, {}), Padded(1000000, {})},
        {"trailing bytes", Encode(2, Numbered(8)) + "tail", Numbered(6)},
        {"long, short mid-point", Encode(30000, longData), Padded(30000, longData)},
        {"long, ends mid-value", Encode(30000, longData) + std::string(2, '\x01'), Padded(30000, longData)},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        temp.WriteBytes("case.ept", c.bytes);
        for (const HostKind& kind : HostKinds) {
            SCOPED_TRACE(kind.name);
            Bind(kind);
            EXPECT_EQ(Bits(Read("case.ept")), Bits(c.expected));
            ExpectWay(kind);
        }
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PointFileBothWaysTest, EveryHostWritesTheSameBytes) {
    const auto f = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    std::vector<EptPoint> special = {{-0.0f, f(0x7FC00001), f(0x7F800001)}, {f(0x00000001), 1e30f, -2.5f}};
    struct Case {
        const char* name;
        std::size_t points;
    };
    // Below one buffer of values, and far past it.
    for (const Case& c : {Case{"one point", 1}, Case{"5,000 points", 5000}, Case{"30,000 points", 30000}}) {
        SCOPED_TRACE(c.name);
        std::vector<EptPoint> points = special;
        const std::vector<float> values = Numbered(3 * c.points);
        points.resize(c.points);
        for (std::size_t i = special.size(); i < c.points; ++i)
            points[i] = {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
        EptObject* mesh = Object(points);
        const std::string expected = Encode(static_cast<int32_t>(c.points), Flatten(points));
        for (const HostKind& kind : HostKinds) {
            SCOPED_TRACE(kind.name);
            Bind(kind);
            Write(mesh, "written.ept");
            EXPECT_EQ(temp.ReadBytes("written.ept"), expected);
            EXPECT_TRUE(app::WriteJournal().back().complete);
            ExpectWay(kind);
        }
    }
}

// A host whose failed reads scribble over their destination: the count is judged by the read's
// answer, so a file too short for it still reads as empty.
int32_t ScribblingReadInt32(EptBinaryFile* file, int32_t* out) {
    const int32_t read = app::HostInterface()->ReadInt32(file, out);
    if (!read && out) *out = 5;
    return read;
}

TEST_F(PointFileTest, AFailedCountReadCountsAsNoPointsWhateverTheHostLeft) {
    EptHostInterface table = *app::HostInterface();
    table.ReadInt32 = ScribblingReadInt32;
    host::BindInterface(&table);
    for (const std::string& bytes : {std::string(), std::string("\x02\x00", 2)}) {
        SCOPED_TRACE(bytes.size());
        temp.WriteBytes("short.ept", bytes);
        EXPECT_TRUE(Read("short.ept").empty());
    }
    host::BindInterface(app::HostInterface());
}

TEST_F(PointFileTest, ANegativeCountReadsAsEmptyWithoutTakingMemory) {
    for (int32_t count : {-1, -12, INT32_MIN}) {
        SCOPED_TRACE(count);
        temp.WriteBytes("negative.ept", Encode(count, {1, 2, 3}));
        const std::uint64_t before = app::memory::RequestCount();
        EXPECT_TRUE(Read("negative.ept").empty());
        EXPECT_EQ(app::memory::RequestCount(), before);
    }
    EXPECT_TRUE(Messages().empty());
}

// A file announcing more points than it holds is read, what it lacks as 0, only at the count its
// caller plays: at any other it takes no memory, whatever it announces. Under a table that cannot
// tell a file's length (below 7502) it is read at its count, as ever.
TEST_F(PointFileTest, AShortFileTakesMemoryOnlyAtTheCountItIsPlayedAt) {
    struct Case {
        const char* what;
        int32_t announced;  // with one point behind it
        int32_t played;
        int32_t version;
        std::vector<float> expected;
    };
    const std::vector<float> padded = {1, 2, 3, 0, 0, 0};
    const Case cases[] = {
        {"900M announced in 16 bytes, played at 1", 900'000'000, 1, EPT_INTERFACE_VERSION, {}},
        {"short by a point, played at another count", 2, 3, EPT_INTERFACE_VERSION, {}},
        {"short by a point, played at its count", 2, 2, EPT_INTERFACE_VERSION, padded},
        {"short by a point, any count played", 2, ept::AnyPointCount, EPT_INTERFACE_VERSION, padded},
        {"whole, played at another count", 1, 3, EPT_INTERFACE_VERSION, {1, 2, 3}},
        {"below 7502, short, played at another count", 2, 3, EPT_BLOCK_FILE_INTERFACE_VERSION, padded},
    };
    EptHostInterface table = *app::HostInterface();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table.version = c.version;
        host::BindInterface(&table);
        temp.WriteBytes("short.ept", Encode(c.announced, {1, 2, 3}));
        const std::uint64_t before = app::memory::RequestCount();
        Stack<Point> points;
        ept::ReadPointFile(ModulePath(temp.File("short.ept")), points, c.played);
        EXPECT_EQ(Flatten(points), c.expected);
        EXPECT_EQ(app::memory::RequestCount() - before, c.expected.empty() ? 0u : 1u);
    }
    host::BindInterface(app::HostInterface());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PointFileTest, AHugeCountIsRefusedAndTheProcessGoesOn) {
    // The default cap is half the machine; kept below the request on machines big enough to grant it.
    constexpr std::size_t Request = std::size_t{INT32_MAX} * sizeof(Point);
    app::memory::SetCap(std::min(app::memory::Cap(), Request / 2));
    temp.WriteBytes("huge.ept", Encode(INT32_MAX, {}));

    Stack<Point> points;
    ept::ReadPointFile(ModulePath(temp.File("huge.ept")), points);
    EXPECT_EQ(points.count, 0);
    EXPECT_EQ(points.elements, nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"NO MEMORY: stack.cpp 218"});
    EXPECT_EQ(app::memory::RefusedCount(), 1u);
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u);

    // The same array goes on to read an ordinary file.
    temp.WriteBytes("small.ept", Encode(1, {4, 5, 6}));
    ept::ReadPointFile(ModulePath(temp.File("small.ept")), points);
    EXPECT_EQ(Flatten(points), (std::vector<float>{4, 5, 6}));
}

TEST_F(PointFileTest, AFileThatDoesNotOpenReadsAsEmpty) {
    temp.MakeFolder("folder.ept");
    for (const char* name : {"missing.ept", "folder.ept"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Read(name).empty());
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PointFileTest, WritingTruncatesAnOlderFile) {
    temp.WriteBytes("old.ept", std::string(100, 'x'));
    Write(Object({{1, 2, 3}}), "old.ept");
    EXPECT_EQ(temp.ReadBytes("old.ept"), Encode(1, {1, 2, 3}));
}

TEST_F(PointFileTest, ATargetThatCannotBeOpenedLeavesNoFileAndNoMessage) {
    Write(Object({{1, 2, 3}}), "missing/three.ept");
    EXPECT_FALSE(temp.Exists("missing"));
    EXPECT_TRUE(Messages().empty());
    // The open asked the host to report its failure; the host tells the user, not the module's log.
    ASSERT_EQ(app::messages::Diagnostics().size(), 1u);
    EXPECT_NE(app::messages::Diagnostics()[0].find("missing/three.ept"), std::string::npos);
}

TEST_F(PointFileTest, ObjectsWithoutAPointArrayWriteNothing) {
    struct Case {
        const char* name;
        EptObject* object;
    };
    const Case cases[] = {
        {"a grouping object", Object({{1, 2, 3}}, EPT_OBJECT_GROUP)},
        {"another type", Object({{1, 2, 3}}, 5101)},
        {"a mesh without points", Object({})},
        {"no object", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp.WriteBytes("kept.ept", "old");
        Write(c.object, "kept.ept");
        EXPECT_EQ(temp.ReadBytes("kept.ept"), "old");
        Write(c.object, "new.ept");
        EXPECT_FALSE(temp.Exists("new.ept"));
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(app::messages::Diagnostics().empty());
}

TEST_F(PointFileTest, NamesThatDifferOnlyInSeparatorsShareOneFile) {
    const host::Path folder = ModulePath(temp.Path());
    const char* names[] = {"walk_1", "walk/1", "walk:1", "walk\\1"};
    for (int i = 0; i < 4; ++i) {
        EptObject* object = Object({{float(i), 0, 0}}, EPT_OBJECT_MESH, names[i]);
        ept::WritePointFile(object, ept::MakePointFileName(folder, ModuleText(names[i])));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
    EXPECT_EQ(Read("walk_1.ept"), (std::vector<float>{3, 0, 0}));
}

struct NameCase {
    std::string folder;
    std::string name;
    std::string expected;
};

TEST_F(PointFileTest, PointFileNames) {
    const NameCase cases[] = {
        {"", "Cube.1", "Cube.ept"},
        {"", "walk_0012.obj", "walk_0012.ept"},
        {"", "Cube", "Cube.ept"},
        {"", "Cube 01", "Cube 01.ept"},
        {"", "a/b:c\\d", "a_b_c_d.ept"},
        {"", "take.2.ept", "take.2.ept"},
        {"/data/cache", "Cube.1", "/data/cache/Cube.ept"},
        {"/data/cache", "a/b.c", "/data/cache/a_b.ept"},
        // An empty name: a file inside the folder, never the folder itself.
        {"", "", "unnamed.ept"},
        {"/data/cache", "", "/data/cache/unnamed.ept"},
        // Nothing before the last dot: its suffix is replaced like any other.
        {"/data/cache", ".obj", "/data/cache/.ept"},
        {"", ".hidden", ".ept"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.folder + " + " + c.name);
        const host::Path file = ept::MakePointFileName(ModulePath(c.folder), ModuleText(c.name));
        EXPECT_EQ(app::PathString(file.Handle()), c.expected);
    }
}

TEST_F(PointFileTest, SafeFileNamesReplaceSeparatorsCharacterByCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c\\d", "a_b_c_d"}, {"Cube 01", "Cube 01"}, {"//", "__"}, {"Würfel/Ä:ö", "Würfel_Ä_ö"}, {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(app::TextString(ept::MakeSafeFileName(ModuleText(text)).Handle()), expected);
    }
}

// The host names ept play's and ept import's files after objects by the module's rule, which it
// cannot call: the two must give every name the same component.
TEST_F(PointFileTest, TheHostsObjectFileNamesAreTheModulesPointFileComponents) {
    const std::string names[] = {"Cube", "Cube.1",  "a/b:c\\d", "",   ".hidden", ".obj",
                                 "..",   "unnamed", "Würfel/Ä", "x.", "//",      "take.2.ept"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app::GateFileName(name, 0).component,
                  app::PathString(ept::MakePointFileComponent(ModuleText(name)).Handle()));
    }
}

}  // namespace
