// Playback, shared by `ept play`, `ept view` and the demo: a loaded document evaluated at a series
// of frames, each frame handed to a sink. The steps are separate so that a benchmark can time the
// evaluation alone, in process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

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
    std::string scene;                 // for the lines and names; the document is loaded already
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

// What keeps a request from playing.
enum class Problem {
    None,
    StepNotAboveZero,  // or not a number
    FrameRateNotAboveZero,
    OnlyOneEnd,  // first without last, or last without first
    EndsNotNumbers,
    FirstAfterLast,
    TooManyFrames,       // more than MostFrames
    NoPointCacheTrack,   // and no frames given
    NoTrackFrames,       // the tracks' range is empty, and no frames given
    TooManySceneFrames,  // the tracks' range has more than MostSceneFrames, and no frames given
};

// A problem, with what the caller needs to word it.
struct Refusal {
    Problem problem = Problem::None;
    Range range;        // for too many frames: the range refused
    double frames = 0;  // and its frames
};

// Whether the problem is the request's own (its numbers) rather than the document's.
bool IsRequestProblem(Problem problem);

// The request's numbers: a step, a frame rate of 0 or below, a first frame after the last, or more
// than MostFrames frames.
Refusal CheckRequest(const Request& request);

// Answers the sink after the document has been evaluated at each frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Before the first frame; false stops the playback (after a line on the sink's own stream).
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

// Works out the range to play the loaded document over: the request's frames, or the point-cache
// tracks' whole range at the document's rate. Problem::None with range set, else the refusal, untold.
Refusal Prepare(EptDocument* document, const Request& request, Range& range);

// Evaluates the document at every frame of the range and hands each to the sink. False when the
// sink stopped or was not whole. `evaluated`, when given, gets the frames evaluated. The host's
// lines about files it cannot open for reading are held meanwhile: the caller tells of them once.
bool Evaluate(EptDocument* document, const Range& range, FrameSink& sink, std::size_t* evaluated = nullptr);

}  // namespace app::playback
