// Points compared bit for bit: a float that reads back "equal" may still differ (-0, NaN payloads).
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "host/host_api.h"

namespace ept_test {

// Every coordinate's bits, x y z per point in order.
inline std::vector<uint32_t> Bits(const std::vector<EptPoint>& points) {
    std::vector<uint32_t> bits;
    for (const EptPoint& point : points)
        for (float coordinate : {point.x, point.y, point.z})
            bits.push_back(std::bit_cast<uint32_t>(coordinate));
    return bits;
}

}  // namespace ept_test
