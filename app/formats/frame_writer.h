// What `ept play --out` writes a play into, whatever the format: told the objects and the frames
// first, then handed each played frame, then finished whole or leaving nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/formats/face_statement.h"
#include "app/formats/texture_coordinate.h"
#include "host/host_api.h"

namespace app {

struct CacheFormat;  // the row of the table of formats whose writer this is (cache_formats.h)

// One face as the points it joins, 0-based into its object's points; textures, when not empty, one
// per corner into the object's texture coordinates. A face that is not local joins points of other
// objects too: its corners count all the scene's mesh points, object after object, and only a file
// that holds every object can hold it.
struct PlayedFace {
    std::span<const int32_t> corners;
    std::span<const int32_t> textures;
    bool local = true;
};

// An object of a played scene as a writer is told of it before the frames: what stays the same
// from frame to frame. Everything is borrowed from the scene, which outlives the writer's work.
struct PlayedObject {
    std::string_view name;
    std::size_t pointCount = 0;
    // Has a point-cache track, so its points change; the other mesh objects stay as they are, and
    // only a format that holds a whole scene writes them.
    bool animated = false;
    std::span<const EptPoint> restPoints;  // before the first frame, for a still object what it holds
    std::span<const TextureCoordinate> textureCoordinates;
    std::vector<PlayedFace> faces;
    std::span<const FaceStatement> statements = {};  // materials, groups, smoothing among the faces
};

// The frames of a play as the files number them.
struct PlayedFrames {
    std::size_t count = 0;
    double first = 0;  // the frame evaluated first
    double step = 1;   // frames between two evaluated frames
    // The number the first frame takes in the files when the files are to count from elsewhere than
    // the frames played; what is evaluated stays the same.
    std::optional<double> startFrame;
    int32_t frameRate = 30;  // the document's, frames a second

    // The frame number the files give frame i: from the start frame when one is given, else as played.
    double WrittenAt(std::size_t i) const {
        return startFrame.value_or(first) + static_cast<double>(i) * step;
    }
    // Seconds at the document's rate.
    double SecondsAt(std::size_t i) const { return WrittenAt(i) / frameRate; }
    // For files numbered by evaluation: the first one's number, 0 unless a start frame is given.
    std::size_t FirstFileNumber() const { return startFrame ? static_cast<std::size_t>(*startFrame) : 0; }
};

// Where a play is written: the folder (made already) and the scene's name, for a format that writes
// the whole scene as one file.
struct PlayTarget {
    std::string folder;
    std::string sceneName;
    bool compress = false;  // for a format whose row compresses: store its streams compressed
    // For a format whose row keeps objects together: write every object into one file a frame, as
    // the scene came in (else one file per object and frame).
    bool objectsTogether = false;
    std::vector<std::string> materialLibraries = {};  // the scene's materials come from them; absolute
};

// One play's output in one format. Each call answers false once anything has failed, with
// Error() naming the file and what went wrong; files not finished whole are removed.
class FrameWriter {
public:
    // A writer dropped before Finish leaves no file that is not whole: a format of one file per
    // object or scene none at all, one of a file per frame the frames written so far.
    virtual ~FrameWriter() = default;
    // Checks what the format can hold and opens the files. objects: every mesh object of the scene;
    // they and what they borrow stay valid until Finish.
    virtual bool Start(const PlayTarget& target, std::span<const PlayedObject> objects,
                       const PlayedFrames& frames) = 0;
    // The frame index: points[k] is objects[k]'s points at it, for every object Start was given.
    virtual bool Frame(std::size_t index, std::span<const std::span<const EptPoint>> points) = 0;
    // After the last frame: false when fewer frames came than Start was told, or anything failed.
    virtual bool Finish() = 0;
    // The files written whole so far, in the order they were.
    const std::vector<std::string>& Files() const { return files_; }
    const std::string& Error() const { return error_; }

protected:
    void Wrote(std::string file) { files_.push_back(std::move(file)); }
    // Keeps the first failure's line, "<file>: <what went wrong>"; answers false.
    bool Fail(std::string_view file, std::string_view reason);
    bool Failed() const { return !error_.empty(); }

private:
    std::vector<std::string> files_;
    std::string error_;
};

}  // namespace app
