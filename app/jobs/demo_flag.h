// The demo's animation: a flag waving from its pole, a motion anyone recognises, small enough that
// the demo runs in moments and its view page stays a few megabytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::demo {

struct FlagSize {
    int columns = 50;  // along the flag, from the pole
    int rows = 40;
    std::size_t frames = 48;  // one whole wave, so the motion loops
};

// The flag's points at frame `frame` of the loop, row after row.
std::vector<EptPoint> FlagPoints(const FlagSize& size, std::size_t frame);

// The flag's quads, as 0-based corners into FlagPoints, each in the same turning order.
std::vector<std::vector<int32_t>> FlagFaces(const FlagSize& size);

// Writes every frame as folder/flag_0000.obj, flag_0001.obj, ...; false after its problem.
bool WriteFlagFrames(const FlagSize& size, const std::string& folder, Problems& problems);

}  // namespace app::demo
