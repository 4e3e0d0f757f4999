// `ept play`: a scene played back, and with an output folder the animated objects' frames written
// in one of the exchange formats that other animation packages open. A progress bar on a terminal,
// one summary at the end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/play_targets.h"
#include "app/jobs/playback_run.h"

namespace app::jobs {

struct PlayRequest {
    playback::Request playback;
    std::optional<std::string> outFolder;  // made when missing; without it the frames are only evaluated
    const CacheFormat* format = &DefaultCacheFormat();  // a row of the table of formats
    // The number the first played frame takes in the files written, for packages that count frames
    // from elsewhere (the format's startFrameNote), within its StartFrameRefusal. What is evaluated
    // stays the same. Default: the frames played, or for files numbered by frame, 0.
    std::optional<double> startFrame;
    bool compress = false;  // for a format that compresses (its row says so): its streams compressed
    // For a format that keeps objects together: one file per object and frame even for a scene whose
    // objects came in one file a frame.
    bool perObject = false;
    std::vector<std::string>* written = nullptr;  // when given, gets the files written whole, in order
};

// What a playback with an output folder wrote.
struct PlayedOut {
    std::vector<std::string> files;  // written whole, in order
    std::size_t objects = 0;         // animated, each written
};

// A playback, and what it wrote when the request has an output folder.
struct PlayedTo {
    Played played;
    std::optional<PlayedOut> out;
};

// The request's own checks, before anything is loaded: the playback's, and a start frame the
// format cannot write (bad requests).
bool CheckPlayRequest(const PlayRequest& request, Problems& problems);

// Plays the loaded document, with its problems: the request's, PlayDocument's, and a file that
// could not be written.
PlayedTo Play(EptDocument* document, const PlayRequest& request, Problems& problems);

}  // namespace app::jobs
