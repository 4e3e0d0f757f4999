// Playback, shared by `ept play`, `ept view` and the demo: a scene loaded (with a track filled from a
// folder when asked), its document evaluated at a series of frames, each frame handed to a sink.
// The steps are separate so that a benchmark can time the evaluation alone, in process.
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
// 0 for an empty range and for one of more than MostFrames frames (which CheckRange refuses).
std::size_t FrameCount(const Range& range);
double FrameAt(const Range& range, std::size_t index);

struct Request {
    std::string scene;                 // an OBJ file or a saved scene
    std::optional<std::string> cache;  // fill a track from this folder first, as `ept fill` does
    std::optional<double> first;       // both or neither; default: the point-cache tracks' whole range
    std::optional<double> last;
    double step = 1;                   // frames; above 0
    std::optional<int32_t> frameRate;  // set before the fill, so that keys land at this rate; above 0
};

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

// Exit codes, as the command line gives them.
enum Status : int { Done = 0, Failed = 1, Usage = 2 };

// The most frames one playback evaluates (a PC2 file counts its frames in 32 bits), and the most it
// takes from the tracks' own range without --frames asking for them.
inline constexpr std::size_t MostFrames = 2147483647;
inline constexpr std::size_t MostSceneFrames = 1000000;

// A usage error, after one line on err, for a range of more than MostFrames frames.
Status CheckRange(const Range& range, std::ostream& err);

// The request's numbers: a step, a frame rate of 0 or below, or a first frame after the last, is a
// usage error (one line on err).
Status CheckRequest(const Request& request, std::ostream& err);

// A document ready to play; the scene owns it until FreeDocument.
struct Prepared {
    EptDocument* document = nullptr;
    Range range;
    bool partial = false;  // some frames will not play what their keys promise (told on err)
};

// Loads the scene, sets the frame rate, fills the track and works out the range. Warns on err, once
// for each kind, of the point files that will not play as their keys promise (missing, unreadable,
// of another count than their mesh, short), naming the first and the frames it costs; and once
// when an asked range reaches past the keys. Answers Done with prepared set, or the
// status after one line on err (nothing left loaded). The module must be started.
Status Prepare(const Request& request, Prepared& prepared, std::ostream& out, std::ostream& err);

// Evaluates the document at every frame of the range and hands each to the sink. False when the
// sink stopped or was not whole. `evaluated`, when given, gets the frames evaluated. The host's own
// lines about files it cannot open for reading are held meanwhile (Prepare told of them).
bool Evaluate(EptDocument* document, const Range& range, FrameSink& sink, std::size_t* evaluated = nullptr);

// What a whole run took: the frames evaluated (fewer than the range's when a sink stopped) and the time the
// evaluation loop took, sinks included.
struct Outcome {
    std::size_t frames = 0;
    double seconds = 0;
    bool partial = false;  // frames played other points than their keys promise: the job is done in part
};

// Check, Prepare, Evaluate and free: the commands' way.
Status Run(const Request& request, FrameSink& sink, std::ostream& out, std::ostream& err, Outcome& outcome);

}  // namespace app::playback
