// Host scenarios against the built module file: loaded, started, its resources loaded and its
// plug-ins registered as ept does it, and ended before the host checks that every block came back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/module_contract.h"
#include "app/services/module_file.h"
#include "host/host_api.h"
#include "tests/support/host_fixture.h"

namespace ept_test {

using app::ConverterCommandId;
using app::ExportCommandId;

// The bytes of a point file holding points, little-endian, as the format has them.
std::string PointFileBytes(const std::vector<EptPoint>& points);

// An OBJ file's text: one `o` statement per object, then its points as `v` lines.
struct ObjObject {
    std::string name;
    std::vector<EptPoint> points;
};
std::string ObjText(const std::vector<ObjObject>& objects);

class ModuleTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<app::ModuleFile> module;
};

}  // namespace ept_test

using ept_test::ModuleTest;
