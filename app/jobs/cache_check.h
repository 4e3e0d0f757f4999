// What a folder of point files will play like, before anyone plays it: the files the track filler
// takes, in the order it gives them, and everything about their names and contents that makes the
// playback differ from what the person who made the folder expects.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace app::cache_check {

enum class Problem {
    NoPointFiles,          // the filler makes no track
    Unreadable,            // the file cannot be opened or read
    NoCount,               // shorter than its count: reads as no points
    CountNotPositive,      // reads as no points
    Truncated,             // shorter than 4 + 12 x its count: the missing coordinates read as 0
    TrailingBytes,         // longer than 4 + 12 x its count: never read, changes nothing
    NotFinite,             // NaN or infinite coordinates
    CountDiffersFromMost,  // the track writes nothing at its key on an object that fits the others
    CountDiffersFromMesh,  // the track writes nothing at its key on that mesh
    NumberRepeats,         // files of one number: the filler's sort decides which plays first
    NumberNotInName,       // nothing numeric after the last "_": the number comes from what is there
    Gap,                   // a number missing from a regular numbering: the motion jumps
    OtherCaseSuffix,       // meant for the filler, but it takes only the suffix "ept"
    LeftOutOfTrack,        // a point file the track has no key for
    NotInFolder,           // a key of the track names a file the folder does not hold
    LeftoverTemporary,     // a hidden file an interrupted write left behind, or one being written
};

// The name scripts see: "truncated", "count-differs-from-mesh", ...
const char* ProblemName(Problem problem);

struct Finding {
    Problem problem;
    std::string file;                // empty when it concerns the folder as a whole
    std::vector<std::string> files;  // for such a finding, the point files it is about
    std::string detail;
    bool changesPlayback;
};

struct PointFile {
    std::string name;
    std::optional<int32_t> frame;    // where its key sits; none when the track has no key for it
    int32_t number = 0;              // as the filler reads it from the name
    std::optional<uint64_t> length;  // none when it cannot be opened
    std::optional<int32_t> count;    // none when it cannot be read or is too short for one
    uint64_t nonFinite = 0;          // coordinates that are NaN or infinite
};

struct Report {
    std::string folder;
    std::optional<int32_t> meshPointCount;
    std::optional<int32_t> usualCount;  // the count most point files hold
    std::vector<PointFile> files;       // in play order, then the files the track leaves out
    std::vector<std::string> ignored;   // other entries of the folder, which the filler skips
    std::vector<Finding> findings;      // file by file in play order, then the folder's

    bool PlaysAsExpected() const;  // no finding changes what plays
    int ExitCode() const;          // 0 when it plays as expected, else 1
    std::string Verdict() const;   // one line
};

// Where the analysis reads the points of a file that holds all its count announces, for a caller
// that keeps them (a folder read into one array): a place for count points, or null for the file
// to be looked at in passing. file is its index in the report's files, the track's first.
using PointsPlace = std::function<EptPoint*(std::size_t file, int32_t count)>;

// Analyses folder against the track the filler made: playOrder, its keys' files, key j at frame j.
// meshPointCount is the point count of the mesh the track is for, when known. place, when given,
// gets the points of the files it gives room for, each file still read once.
// False, with a one-line reason in error, when the folder cannot be listed.
bool Analyze(const std::string& folder, const std::vector<std::string>& playOrder,
             std::optional<int32_t> meshPointCount, Report& out, std::string& error,
             const PointsPlace& place = {});

}  // namespace app::cache_check
