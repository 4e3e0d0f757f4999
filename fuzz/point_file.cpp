// Point files as the module reads them: the input is the file, read by ReadPointFile through the
// host's binary files, once in blocks as from our host and once value by value as from a host whose
// table predates the block calls. Whatever the bytes, both give the points the format says.
#include <bit>
#include <cstring>

#include "app/services/table.h"
#include "fuzz/fuzz_target.h"
#include "host/host.h"
#include "host/path.h"
#include "host/text.h"
#include "sources/pointfile.h"

namespace {

uint32_t LittleAt(const uint8_t* data, std::size_t at) {
    return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
           uint32_t{data[at + 3]} << 24;
}

// The count the file announces, its coordinates where the file holds them and zeros past its end.
void CheckPoints(const uint8_t* data, std::size_t size, const ept::Stack<ept::Point>& points) {
    if (points.count == 0) return;  // nothing announced, or refused for memory: both quiet
    if (size < 4 || static_cast<int32_t>(LittleAt(data, 0)) != points.count)
        ept_fuzz::Fail("the point count is not the one the file announces");
    const std::size_t available = (size - 4) / 4;
    for (int32_t i = 0; i < points.count; ++i) {
        const float read[3] = {points.elements[i].x, points.elements[i].y, points.elements[i].z};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t value = 3 * static_cast<std::size_t>(i) + axis;
            const uint32_t expected = value < available ? LittleAt(data, 4 + 4 * value) : 0;
            if (std::bit_cast<uint32_t>(read[axis]) != expected)
                ept_fuzz::Fail("point " + std::to_string(i) + " differs from the file");
        }
    }
}

}  // namespace

int FuzzPointFile(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    const std::string file = ept_fuzz::WriteInput("input.ept", data, size).string();
    const EptHostInterface* table = app::HostInterface();
    EptHostInterface olderTable = *table;
    olderTable.version = EPT_MINIMUM_INTERFACE_VERSION;
    for (const EptHostInterface* bound : {table, static_cast<const EptHostInterface*>(&olderTable)}) {
        host::BindInterface(bound);
        ept::Stack<ept::Point> points;
        ept::ReadPointFile(host::Path(host::Text(file.c_str())), points);
        CheckPoints(data, size, points);
    }
    host::BindInterface(table);
    return 0;
}

EPT_FUZZ_TARGET(FuzzPointFile)
