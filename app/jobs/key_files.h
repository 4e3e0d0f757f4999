// What the keys of a document's point-cache tracks will play, worked out before playing: a key
// whose file is missing, unreadable, of another point count than its mesh, or shorter than its
// count plays something other than the key promises, and the person should hear it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/jobs/playback.h"
#include "host/host_api.h"

namespace app::jobs {

enum class KeyFault {
    Missing,       // neither in the sequence's folder nor found by the search beside the document
    Unreadable,    // there, but it cannot be opened or read
    CountDiffers,  // no count, or another than its mesh's: the track writes nothing at its keys
    Short,         // fewer points than its count announces
    Unnamed,       // the key names no file: the module reads its folder, which gives no points
};

// One kind of fault over the whole range, told by its first file in play order.
struct KeyFaults {
    KeyFault fault;
    std::string firstFile;
    std::string object;        // the first file's object
    std::string reason;        // what is wrong with the first file, in words
    std::size_t firstKey = 0;  // for Unnamed: the first such key's place in its sequence, in time order
    std::size_t files = 0;     // distinct files of this kind that the range plays
    std::size_t frames = 0;    // frames of the range that play one of them
};

// The faults of the files the range plays, one entry per kind that occurs, in KeyFault order.
// Files are found as the module finds them: in the sequence's folder, else by the host's search
// from the document's path.
std::vector<KeyFaults> FindKeyFaults(EptDocument* document, const playback::Range& range);

// The one line for a kind of fault (without "ept: " and the newline), naming `scene` in the fix
// where there is one.
std::string KeyFaultLine(const KeyFaults& faults, std::size_t frames, const std::string& scene);

// The keys' times at the document's rate, over every point-cache track: false when there is none.
bool KeyFrameSpan(EptDocument* document, double& first, double& last);

}  // namespace app::jobs
