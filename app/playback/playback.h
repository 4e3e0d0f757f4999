// Playback, shared by `ept play`, `ept view`, the demo and Python's Scene: a loaded document
// evaluated at a series of frames, each frame handed to a sink, and the checks of a request before
// anything plays. The steps are separate so that a benchmark can time the evaluation alone, in
// process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/problems/problem.h"
#include "host/host_api.h"

namespace app::playback {

// The frames FIRST + i * step for i = 0, 1, ... that do not pass last.
struct Range {
    double first = 0;
    double last = 0;
    double step = 1;
};
// 0 for an empty range and for one of more than MostFrames frames (which CheckRequest refuses).
std::size_t FrameCount(const Range& range);
double FrameAt(const Range& range, std::size_t index);

struct Request {
    std::string scene;                 // names the scene in problems; the document is loaded already
    std::optional<std::string> cache;  // fill a track from this folder first, as `ept fill` does
    bool force = false;                // fill it even when the folder will not play as it should
    std::optional<double> first;       // both or neither; default: the point-cache tracks' whole range
    std::optional<double> last;
    double step = 1;                   // frames; above 0
    std::optional<int32_t> frameRate;  // set before the fill, so that keys land at this rate; above 0
};

// The most frames one playback evaluates (a PC2 file counts its frames in 32 bits), and the most it
// takes from the tracks' own range when the request gives no frames.
inline constexpr std::size_t MostFrames = 2147483647;
inline constexpr std::size_t MostSceneFrames = 1000000;

// The request's numbers, before anything is loaded: a step or a frame rate of 0 or below (or not a
// number), only one end, ends that are not numbers, a first frame after the last, more than
// MostFrames frames. True when none of them is wrong; else false after a bad request in problems.
bool CheckRequest(const Request& request, Problems& problems);

// The range to play the document over: the request's frames, or the tracks' whole range. None after
// its problem: the request's (bad requests), or a document with no point-cache track or no frames to
// play, or more than MostSceneFrames of them (failures), when the request gives no frames.
std::optional<Range> Prepare(EptDocument* document, const Request& request, Problems& problems);

// The keys' times at the document's rate, over every point-cache track: false when there is none.
bool KeyFrameSpan(EptDocument* document, double& first, double& last);

// A range asked for that reaches before the first key or past the last plays the end key there: a
// warning in problems, naming the scene.
void CheckEnds(EptDocument* document, const Range& range, const std::string& scene, Problems& problems);

// Answers the sink after the document has been evaluated at each frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Before the first frame; false stops the playback (after the sink's own problem).
    virtual bool Start(EptDocument* document, const Range& range) {
        (void)document, (void)range;
        return true;
    }
    virtual bool Frame(std::size_t index, double frame) {
        (void)index, (void)frame;
        return true;
    }
    // After the last frame, or after a stop; false when the sink's work is not whole.
    virtual bool Finish() { return true; }
};

// Evaluates the document at every frame of the range and hands each to the sink.
// False when the sink stopped or was not whole; `evaluated`, when given, gets the frames evaluated.
// The host's lines about files it cannot open for reading are held meanwhile; the caller tells them.
bool Evaluate(EptDocument* document, const Range& range, FrameSink& sink, std::size_t* evaluated = nullptr);

}  // namespace app::playback
