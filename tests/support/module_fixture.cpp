/*
 * Turns points into point-file bytes and OBJ text, and takes the module through its start-up steps
 * before each test and its end afterwards.
 */
#include "tests/support/module_fixture.h"

#include <algorithm>
#include <bit>
#include <sstream>

namespace ept_test {

std::string PointFileBytes(const std::vector<EptPoint>& points) {
    std::string bytes;
    auto append = [&](uint32_t value) {
        // Lowest byte first on any machine: a count of 3 becomes 03 00 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    append(static_cast<uint32_t>(points.size()));
    for (const EptPoint& p : points)
        for (float value : {p.x, p.y, p.z}) append(std::bit_cast<uint32_t>(value));
    return bytes;
}

std::string ObjText(const std::vector<ObjObject>& objects) {
    std::ostringstream text;
    for (const ObjObject& object : objects) {
        text << "o " << object.name << "\n";
        // The stream's default of six significant digits applies: 1.2345678 is written as 1.23457.
        for (const EptPoint& p : object.points) text << "v " << p.x << " " << p.y << " " << p.z << "\n";
    }
    return text.str();
}

void ModuleTest::SetUp() {
    HostTest::SetUp();
    std::string error;
    module = app::ModuleFile::Open(EPT_MODULE_FILE, error);
    ASSERT_TRUE(module) << error;
    ASSERT_EQ(module->Start(), 1);
    ASSERT_EQ(module->LoadResources(), 1);
    ASSERT_EQ(module->Register(), 1);
}

void ModuleTest::TearDown() {
    // The module is null if opening failed. It must end before the base class looks for leftovers.
    if (module) module->End();
    module.reset();
    HostTest::TearDown();
}

}  // namespace ept_test
