// What a folder of point files will play like, before anyone plays it: the files the track filler
// takes, in the order it gives them, and everything about their names and contents that makes the
// playback differ from what the person who made the folder expects.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::cache_check {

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
    // File by file in play order (about the file's name), then the folder's (about nothing); each
    // a warning, which changesPlayback marks when it changes what plays.
    std::vector<Problem> findings;

    bool PlaysAsExpected() const;  // no finding changes what plays
    int ExitCode() const;          // 0 when it plays as expected, else 1
    std::size_t Frames() const;    // the files that have a key
    std::size_t ChangingFindings() const;
};

// The findings that change what plays, as a job refused for them tells them, each with that weight:
// one a kind of finding, about its first file (folder joined with its name) and counting the others
// alike, and one a finding about the folder as a whole (about folder). A folder of a thousand frames
// for another mesh is one problem, not a thousand; ept check lists every file.
std::vector<Problem> RefusalFindings(const Report& report, const std::string& folder, Weight weight);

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
