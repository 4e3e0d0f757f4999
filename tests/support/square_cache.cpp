/*
 * Builds the square's OBJ text and matching binary point files in memory, then writes them to the
 * temporary folder, where Fill runs the program on them.
 */
#include "tests/support/square_cache.h"

#include <bit>

namespace ept_test {
namespace {

std::string Int32LE(int32_t value) {
    std::string bytes(4, '\0');
    // Goes low byte first on any machine: 258 gives 02 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

}  // namespace

std::string SquareObj(const std::string& name) {
    return "o " + name + "\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
}

std::string SquarePointFile(float z, int32_t count, int32_t written) {
    std::string bytes = Int32LE(count);
    // Same order as the v lines in SquareObj.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The header keeps count even when written differs: count 4, written 2 gives 4 + 2 * 12 = 28
    // bytes.
    for (int32_t i = 0; i < (written < 0 ? count : written); ++i)
        for (float value : {corners[i % 4][0], corners[i % 4][1], z})
            bytes += Int32LE(std::bit_cast<int32_t>(value));
    return bytes;
}

void SquareCacheTest::SetUp() {
    EptTest::SetUp();
    obj = temp.WriteBytes("sq.obj", SquareObj()).string();
    cache = temp.MakeFolder("cache").string();
    for (int frame = 0; frame < 3; ++frame)
        temp.WriteBytes("cache/sq_000" + std::to_string(frame) + ".ept", SquarePointFile(float(frame)));
}

std::string SquareCacheTest::Fill() {
    EptOutcome filled = Run("fill " + Quoted(obj) + " " + Quoted(cache));
    // EXPECT doesn't stop the test, so the path is returned even after a failed run.
    EXPECT_EQ(filled.exitCode, 0) << filled.err;
    return temp.File("sq.eptscene").string();
}

}  // namespace ept_test
