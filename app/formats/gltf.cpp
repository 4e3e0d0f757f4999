/*
 * Writes a play as one binary glTF file, in which an animated mesh is its first frame plus one
 * morph target per later frame, blended by an animation of the target weights. Start lays out the
 * meshes, checks times and size and stores what does not change. Frame must then get the frames in
 * order from index 0, since later ones are stored as differences from it. Finish puts the JSON in
 * front of the collected bytes. Streams go to a scratch file as they are made, while views_ and
 * accessors_ gather the JSON describing them, tied together by index.
 */
#include "app/formats/gltf.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/files/replacing_writer.h"
#include "app/files/shown_name.h"
#include "app/formats/byte_order.h"
#include "app/formats/cache_formats.h"
#include "app/formats/gltf_mesh.h"

namespace app::gltf {
namespace {

using Json = nlohmann::json;

// The numbers of the glTF 2.0 and GLB formats.
constexpr int ArrayBuffer = 34962;
constexpr int ElementArrayBuffer = 34963;
constexpr int FloatComponent = 5126;
constexpr int UnsignedIntComponent = 5125;
constexpr int TrianglesMode = 4;
constexpr int PointsMode = 0;
// Written little-endian, so the low byte 0x67, "g", comes first in the file; the chunk types below
// are spelled the same way.
constexpr uint32_t GlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t GlbVersion = 2;
constexpr uint32_t JsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t BinChunk = 0x004E4942;   // "BIN\0"
// Three 32-bit words: magic, version and the length of the whole file. A chunk header is two, the
// chunk's length and its type.
constexpr uint64_t GlbHeaderBytes = 12;
constexpr uint64_t ChunkHeaderBytes = 8;
constexpr const char* Meshopt = "EXT_meshopt_compression";

// What the estimate of a file's size allows for the JSON of an accessor and its view, and for the
// rest of the JSON: more than they take, so that a file the estimate passes is never refused later.
constexpr uint64_t JsonPerAccessor = 512;
constexpr uint64_t JsonOfTheScene = 4096;

// A number as the shortest text that reads back as the same value.
template <typename Value>
std::string Number(Value value) {
    char digits[32];
    const auto [end, failure] = std::to_chars(digits, digits + sizeof digits, value);
    return failure == std::errc() ? std::string(digits, end) : std::string("?");
}

std::string Bytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
    return text;
}

// The binary chunk as it is made, kept in a scratch file rather than in memory, as a file can
// come near the 4 GiB a GLB holds. The scratch file has no name and goes when it is closed.
class Scratch {
public:
    // file_ is null when Open was not called or failed, and fclose must not be given null.
    ~Scratch() {
        if (file_) std::fclose(file_);
    }

    bool Open(std::string& error) {
        file_ = std::tmpfile();
        if (!file_) error = std::string("cannot make a scratch file: ") + std::strerror(errno);
        return file_ != nullptr;
    }

    // Appends bytes at a 4-byte boundary; answers where they start, or nullopt with error set.
    std::optional<uint64_t> Append(const void* bytes, std::size_t size, std::string& error) {
        static constexpr char Zeros[4] = {};
        // A size of 5 gets 3 bytes of zeros, a size of 8 none. As size_ grows by the padded amount
        // it stays a multiple of 4, so the next stream starts aligned without a look at its
        // position.
        const std::size_t padding = (4 - size % 4) % 4;
        const uint64_t at = size_;
        if (std::fwrite(bytes, 1, size, file_) != size || std::fwrite(Zeros, 1, padding, file_) != padding) {
            error = std::string("cannot write the scratch file: ") + std::strerror(errno);
            return std::nullopt;
        }
        size_ += size + padding;
        return at;
    }

    uint64_t Size() const { return size_; }

    // The whole of it into out; false with error set when it cannot be read back or out failed.
    bool CopyTo(ReplacingWriter& out, std::string& error) {
        // C requires a flush or a seek between writing a stream and reading it. The explicit flush
        // also brings out a write error that buffering had held back, such as a full disk.
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
            error = std::string("cannot read the scratch file back: ") + std::strerror(errno);
            return false;
        }
        // Copied in blocks of 1 MiB, so the memory taken does not grow with the size of the chunk.
        std::vector<char> block(1 << 20);
        for (uint64_t left = size_; left > 0;) {
            const std::size_t wanted = static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
            if (std::fread(block.data(), 1, wanted, file_) != wanted) {
                error = std::string("cannot read the scratch file back: ") + std::strerror(errno);
                return false;
            }
            if (!out.Write(block.data(), wanted)) {
                error = out.Error();
                return false;
            }
            left -= wanted;
        }
        return true;
    }

private:
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

// The least and most of each of a stream's components, as glTF asks of positions and times.
Json Bounds(const float* values, std::size_t count, std::size_t components, bool least) {
    Json bounds = Json::array();
    for (std::size_t c = 0; c < components; ++c) {
        // The values are interleaved, so component c of item i is at i * components + c. A stream
        // without items gets 0 for its bounds.
        float found = count > 0 ? values[c] : 0.0f;
        for (std::size_t i = 1; i < count; ++i) {
            const float value = values[i * components + c];
            found = least ? std::min(found, value) : std::max(found, value);
        }
        bounds.push_back(found);
    }
    return bounds;
}

// Carries one play through Start, Frame for each frame, and Finish. Failures go through the base
// class's Fail, and Frame and Finish refuse to go on once one is kept. The target file itself is
// opened only in Finish, so a play that stops earlier has not begun it.
class GlbWriter : public FrameWriter {
public:
    explicit GlbWriter(const CacheFormat& format) : format_(format) {}

    bool Start(const PlayTarget& target, std::span<const PlayedObject> objects,
               const PlayedFrames& frames) override {
        file_ = (std::filesystem::path(target.folder) / PlayFileName(format_, target.sceneName)).string();
        compress_ = target.compress;
        frames_ = frames;
        // Only the span is kept: the names, rest points and counts are read again in Frame and
        // Finish, so the caller's objects must live until then.
        objects_ = objects;
        if (frames.count == 0) return Fail(file_, "no frames to write");
        for (std::size_t k = 0; k < objects.size(); ++k) {
            if (objects[k].pointCount == 0) continue;  // glTF has no stream of no values
            // The index k is kept because objects without points are skipped: meshes_ and objects_
            // do not line up, and Frame needs k to find the object's points.
            meshes_.push_back({k, objects[k].animated, LayOut(objects[k]), {}, {}, Json::array()});
            animated_ += objects[k].animated;
        }
        // Five frames give four targets, the first frame being the mesh itself. All animated
        // meshes share this number, as they share one stream of weights.
        targets_ = animated_ > 0 ? frames.count - 1 : 0;
        // Both checks need only the layouts and the frame numbers, so a play that cannot be held
        // is refused before the scratch file is made. CheckSize relies on the frame count being at
        // least 1, which was tested above.
        if (!CheckTimes() || !CheckSize()) return false;
        std::string error;
        if (!scratch_.Open(error)) return Fail(file_, error);
        // These settings are the library's own state, not this writer's, and have to be made
        // before the first stream is encoded by AddShape.
        if (compress_) {
            meshopt_encodeVertexVersion(0);  // the versions the extension reads
            meshopt_encodeIndexVersion(1);
        }
        for (Mesh& mesh : meshes_)
            if (!AddShape(mesh)) return false;
        // With one frame or no animated mesh there is nothing to blend, and Document leaves the
        // animation out as well.
        return animated_ == 0 || targets_ == 0 || AddTimesAndWeights();
    }

    bool Frame(std::size_t index, std::span<const std::span<const EptPoint>> points) override {
        if (Failed()) return false;
        for (Mesh& mesh : meshes_) {
            if (!mesh.animated) continue;
            const PlayedObject& object = objects_[mesh.object];
            const std::span<const EptPoint> frame = points[mesh.object];
            // The layout and the base positions were made for pointCount points; a frame of
            // another size could not be mapped to the same vertices or subtracted from the base.
            if (frame.size() != object.pointCount)
                return Fail(file_, ShownName(object.name) + ": a frame of " + std::to_string(frame.size()) +
                                       " points for a mesh of " + std::to_string(object.pointCount));
            VertexPositions(mesh.layout, frame, positions_);
            if (!std::all_of(positions_.begin(), positions_.end(), [](float v) { return std::isfinite(v); }))
                return Fail(file_,
                            ShownName(object.name) + ": frame " +
                                Number(frames_.first + index * frames_.step) +
                                " holds a coordinate that is not a finite number, which glTF cannot hold");
            // The first frame becomes the mesh's own POSITION and is kept as floats, because
            // AddTarget subtracts it from the later frames.
            if (index == 0) {
                mesh.base = positions_;
                const std::optional<std::size_t> position = AddPositions(positions_, mesh.layout.Vertices());
                if (!position) return false;
                mesh.primitive["attributes"]["POSITION"] = *position;
            } else if (!AddTarget(mesh, index)) {
                return false;
            }
        }
        // Counted once per call, after all meshes took the frame, also in a scene of still
        // objects; Finish compares it with the announced count.
        ++played_;
        return true;
    }

    bool Finish() override {
        if (Failed()) return false;
        if (played_ != frames_.count)
            return Fail(file_, "not written: the play stopped after " + std::to_string(played_) + " of " +
                                   std::to_string(frames_.count) + " frames");
        // Made only now, as the JSON states the final sizes of the streams. With the replace
        // handler, a name that is not valid UTF-8 gets replacement characters instead of making
        // dump throw.
        std::string json = Document().dump(-1, ' ', false, Json::error_handler_t::replace);
        // A GLB chunk must end on a 4-byte boundary, and the JSON chunk is filled with spaces,
        // which a parser skips: 10 bytes get 2 more. The scratch file pads its own streams, so the
        // binary chunk needs nothing here.
        json.append((4 - json.size() % 4) % 4, ' ');
        const uint64_t length =
            GlbHeaderBytes + ChunkHeaderBytes + json.size() + ChunkHeaderBytes + scratch_.Size();
        // Tested on the 64-bit sum, before the lengths are narrowed to the 32-bit fields of the
        // headers.
        if (length > MostFileBytes) return Fail(file_, "the file would pass the 4 GiB a GLB can hold");
        std::string head;
        // The order is that of the file: magic, version, total length, then the JSON chunk's
        // length and type. The cast to int32_t keeps the bits, so a length above 2^31 is still
        // written right.
        for (uint32_t value : {GlbMagic, GlbVersion, static_cast<uint32_t>(length),
                               static_cast<uint32_t>(json.size()), JsonChunk})
            AppendInt32(head, static_cast<int32_t>(value), ByteOrder::Little);
        head += json;
        AppendInt32(head, static_cast<int32_t>(scratch_.Size()), ByteOrder::Little);
        AppendInt32(head, static_cast<int32_t>(BinChunk), ByteOrder::Little);
        ReplacingWriter out;
        std::string error;
        if (!out.Open(file_) || !out.Write(head.data(), head.size())) return Fail(file_, out.Error());
        if (!scratch_.CopyTo(out, error)) return Fail(file_, error);
        if (!out.Commit()) return Fail(file_, out.Error());
        // Comes after Commit, so Files() names the file only once it was finished without an
        // error.
        Wrote(file_);
        return true;
    }

private:
    // One object as it goes into the file. primitive fills up from AddShape and Frame, and targets
    // gets one entry per later frame; Document joins the two.
    struct Mesh {
        std::size_t object;
        bool animated;
        MeshLayout layout;
        Json primitive;
        std::vector<float> base;  // the first frame's vertex positions, which the targets add to
        Json targets;
    };

    // How compressed streams are decoded, for the extension.
    enum class Stream { Plain, Attributes, Triangles };

    // A time for every frame, in float32 seconds from 0 on and increasing, as glTF's animations have them.
    bool CheckTimes() {
        // SecondsAt starts from the written frame numbers, so a start frame moves the times too.
        // The list is complete even if nothing is animated.
        for (std::size_t i = 0; i < frames_.count; ++i)
            times_.push_back(static_cast<float>(frames_.SecondsAt(i)));
        // The negated comparison also refuses NaN, which would pass a test for "below 0".
        if (!(times_[0] >= 0.0f))
            return Fail(file_, "the first frame written, " + Number(frames_.WrittenAt(0)) + ", is at " +
                                   Number(times_[0]) +
                                   " s, and glTF times start at 0; give --start-frame 0 or more");
        // Neighbouring float32 values lie further apart as they grow: from 524288 s on the gap is
        // 0.0625 s, more than the 1/30 s between two frames at 30 frames a second, so two of them
        // can round to one time. A step of 0 or less is caught here too.
        for (std::size_t i = 1; i < times_.size(); ++i)
            if (!(times_[i] > times_[i - 1]))
                return Fail(file_, "frames " + Number(frames_.WrittenAt(i - 1)) + " and " +
                                       Number(frames_.WrittenAt(i)) + " have one time in float32 seconds (" +
                                       Number(times_[i]) +
                                       " s); give a larger --step or a smaller --start-frame");
        return true;
    }

    // The file's size with frames frames of the play, as if no frame were still (a still one takes less).
    double EstimatedBytes(std::size_t frames) const {
        // Counted in double, so that huge counts cannot wrap around. Compression is left out of
        // account: the streams count at their full size. The frame count must be at least 1, or
        // frames - 1 would wrap.
        double bytes = GlbHeaderBytes + 2 * ChunkHeaderBytes + JsonOfTheScene;
        for (const Mesh& mesh : meshes_) {
            const double vertices = static_cast<double>(mesh.layout.Vertices());
            // Per vertex 12 bytes of position and, where there are texture coordinates, 8 for a
            // pair of floats; 4 bytes per triangle corner. The three accessors allowed for are
            // positions, texture coordinates and indices.
            bytes += 12 * vertices + 2 * 4 * (mesh.layout.textureCoordinates.size() / 2) +
                     4.0 * mesh.layout.triangles.size() + 3 * JsonPerAccessor;
            // A mesh of 1000 vertices played for 11 frames adds 10 * (12000 + 512) = 125120 bytes
            // here.
            if (mesh.animated) bytes += (frames - 1) * (12 * vertices + JsonPerAccessor);
        }
        // One time per frame, and a weight for every target at every frame, so the weights grow
        // with the square of the count: 1001 frames take 4 * 1001 * 1000 = 4004000 bytes.
        if (animated_ > 0) bytes += 4.0 * frames + 4.0 * frames * (frames - 1);
        return bytes;
    }

    // The limit on targets counts only when something is animated, since a scene of still objects
    // gets none.
    bool Fits(std::size_t frames) const {
        return EstimatedBytes(frames) <= static_cast<double>(MostFileBytes) &&
               (animated_ == 0 || frames - 1 <= MostMorphTargets);
    }

    // Refuses, before anything is written, a play past the targets or the bytes a GLB holds, naming
    // the step and the frames of the same start that would fit.
    bool CheckSize() {
        if (Fits(frames_.count)) return true;
        // Starts at 1 without a test, so the result has to be confirmed with Fits once the search
        // is over.
        std::size_t fitting = 1;  // the most frames that fit, found by halving: the size grows with them
        // The full count is known not to fit, so the search ends one below it. low is at least 1,
        // hence middle is too, and middle - 1 cannot wrap below 0. For a play of a single frame
        // high is 0 and the loop is skipped.
        for (std::size_t low = 1, high = frames_.count - 1; low <= high;) {
            const std::size_t middle = low + (high - low) / 2;
            if (Fits(middle)) {
                fitting = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        std::string what;
        if (animated_ > 0 && frames_.count - 1 > MostMorphTargets) {
            what = std::to_string(frames_.count) + " frames make " + std::to_string(frames_.count - 1) +
                   " morph targets, more than the " + std::to_string(MostMorphTargets) +
                   " every browser's viewer holds";
        } else {
            what = std::to_string(frames_.count) + " frames would make a GLB of about " +
                   Bytes(EstimatedBytes(frames_.count)) + ", more than the 4 GiB one can hold";
        }
        // A suggestion needs at least two frames; this also keeps the divisor below, fitting - 1,
        // from being 0.
        if (!Fits(fitting) || fitting < 2) return Fail(file_, what + "; even two frames do not fit");
        // Rounds (count - 1) / (fitting - 1) up. With 100 frames of which 40 fit, (99 + 38) / 39
        // gives 3, and taking every third frame leaves 34.
        const std::size_t every = (frames_.count - 1 + fitting - 2) / (fitting - 1);
        return Fail(file_, what + "; --step " + Number(frames_.step * every) + " or --frames " +
                               Number(frames_.first) + ":" +
                               Number(frames_.first + (fitting - 1) * frames_.step) + " would fit");
    }

    // Adds the bytes as a buffer view, compressed as `stream` says when the play compresses; its index.
    std::optional<std::size_t> AddView(const void* bytes, std::size_t size, int target, std::size_t stride,
                                       std::size_t count, Stream stream) {
        std::string error;
        Json view;
        // Plain streams, which are the times, the weights and the sparse values, are stored as
        // they are even in a compressed play.
        if (compress_ && stream != Stream::Plain) {
            std::vector<unsigned char> encoded;
            std::size_t encodedSize = 0;
            if (stream == Stream::Attributes) {
                // The bound is the room the encoder may need at worst; only the encodedSize bytes
                // it then reports are stored.
                encoded.resize(meshopt_encodeVertexBufferBound(count, stride));
                encodedSize =
                    meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), bytes, count, stride);
            } else {
                const auto* indices = static_cast<const unsigned int*>(bytes);
                // The bound for indices asks for the number of vertices, taken here as the highest
                // index plus 1.
                const std::size_t vertices = count == 0 ? 0 : *std::max_element(indices, indices + count) + 1;
                encoded.resize(meshopt_encodeIndexBufferBound(count, vertices));
                encodedSize = meshopt_encodeIndexBuffer(encoded.data(), encoded.size(),
                                                        static_cast<const unsigned int*>(bytes), count);
            }
            // The encoders answer 0 when they fail.
            if (encodedSize == 0) {
                Fail(file_, "a stream could not be compressed");
                return std::nullopt;
            }
            const std::optional<uint64_t> at = scratch_.Append(encoded.data(), encodedSize, error);
            if (!at) {
                Fail(file_, error);
                return std::nullopt;
            }
            // The view itself describes the decoded stream, placed in buffer 1, while the
            // extension object says where the compressed bytes lie in buffer 0. Accessors refer to
            // the view in the same way whether it is compressed or not.
            view = {{"buffer", 1}, {"byteOffset", fallbackBytes_}, {"byteLength", size}};
            view["extensions"][Meshopt] = {
                {"buffer", 0},
                {"byteOffset", *at},
                {"byteLength", encodedSize},
                {"byteStride", stride},
                {"count", count},
                {"mode", stream == Stream::Attributes ? "ATTRIBUTES" : "TRIANGLES"}};
            // Decoded streams are laid out at 4-byte boundaries as well: 10 bytes advance the
            // offset by 12.
            fallbackBytes_ += (size + 3) / 4 * 4;
        } else {
            const std::optional<uint64_t> at = scratch_.Append(bytes, size, error);
            if (!at) {
                Fail(file_, error);
                return std::nullopt;
            }
            view = {{"buffer", 0}, {"byteOffset", *at}, {"byteLength", size}};
        }
        // 0 stands for a view that is neither vertex nor index data, and glTF then wants the
        // property absent.
        if (target != 0) view["target"] = target;
        // glTF allows a stride only on views of vertex attributes, so for other views the stride
        // argument serves the compression alone.
        if (target == ArrayBuffer) view["byteStride"] = stride;
        views_.push_back(std::move(view));
        return views_.size() - 1;
    }

    // The index returned is how primitives, targets and the animation's sampler name the accessor,
    // so entries must not be removed or reordered later.
    std::size_t AddAccessor(Json accessor) {
        accessors_.push_back(std::move(accessor));
        return accessors_.size() - 1;
    }

    // Used for a first frame and for a still object's points. Three floats make the stride of 12;
    // glTF requires the bounds for POSITION.
    std::optional<std::size_t> AddPositions(const std::vector<float>& positions, std::size_t vertices) {
        const std::optional<std::size_t> view = AddView(positions.data(), positions.size() * sizeof(float),
                                                        ArrayBuffer, 12, vertices, Stream::Attributes);
        if (!view) return std::nullopt;
        return AddAccessor({{"bufferView", *view},
                            {"componentType", FloatComponent},
                            {"count", vertices},
                            {"type", "VEC3"},
                            {"min", Bounds(positions.data(), vertices, 3, true)},
                            {"max", Bounds(positions.data(), vertices, 3, false)}});
    }

    // What stays from frame to frame: texture coordinates, triangles, and a still object's points.
    bool AddShape(Mesh& mesh) {
        const MeshLayout& layout = mesh.layout;
        Json& primitive = mesh.primitive;
        // An object without triangles is still shown, as a cloud of points.
        primitive["mode"] = layout.triangles.empty() ? PointsMode : TrianglesMode;
        if (!layout.textureCoordinates.empty()) {
            const std::optional<std::size_t> view =
                AddView(layout.textureCoordinates.data(), layout.textureCoordinates.size() * sizeof(float),
                        ArrayBuffer, 8, layout.Vertices(), Stream::Attributes);
            if (!view) return false;
            primitive["attributes"]["TEXCOORD_0"] = AddAccessor({{"bufferView", *view},
                                                                 {"componentType", FloatComponent},
                                                                 {"count", layout.Vertices()},
                                                                 {"type", "VEC2"}});
        }
        if (!layout.triangles.empty()) {
            const std::optional<std::size_t> view =
                AddView(layout.triangles.data(), layout.triangles.size() * sizeof(uint32_t),
                        ElementArrayBuffer, 4, layout.triangles.size(), Stream::Triangles);
            if (!view) return false;
            primitive["indices"] = AddAccessor({{"bufferView", *view},
                                                {"componentType", UnsignedIntComponent},
                                                {"count", layout.triangles.size()},
                                                {"type", "SCALAR"}});
        }
        // An animated mesh gets its POSITION from the first call of Frame instead; its rest points
        // are not written.
        if (mesh.animated) return true;
        const PlayedObject& object = objects_[mesh.object];
        VertexPositions(layout, object.restPoints, positions_);
        if (!std::all_of(positions_.begin(), positions_.end(), [](float v) { return std::isfinite(v); }))
            return Fail(file_,
                        ShownName(object.name) +
                            ": holds a coordinate that is not a finite number, which glTF cannot hold");
        const std::optional<std::size_t> position = AddPositions(positions_, layout.Vertices());
        if (!position) return false;
        primitive["attributes"]["POSITION"] = *position;
        return true;
    }

    // Frame index's differences from the first frame: none for a still frame, which then costs only its
    // accessor; the moved points alone when that is smaller, else all of them.
    bool AddTarget(Mesh& mesh, std::size_t index) {
        // On entry positions_ holds the frame's own coordinates, already known to be finite; they
        // are overwritten by the differences, so nothing may read them as positions afterwards.
        const std::size_t vertices = mesh.layout.Vertices();
        std::vector<uint32_t> moved;
        for (std::size_t v = 0; v < vertices; ++v) {
            bool moves = false;
            for (std::size_t c = 0; c < 3; ++c) {
                float& delta = positions_[3 * v + c];
                delta -= mesh.base[3 * v + c];
                moves = moves || delta != 0.0f;
            }
            if (moves) moved.push_back(static_cast<uint32_t>(v));
        }
        // Two finite coordinates can differ by more than a float32 holds: 3e38 less -3e38 becomes
        // infinity.
        if (!std::all_of(positions_.begin(), positions_.end(), [](float v) { return std::isfinite(v); }))
            return Fail(file_, ShownName(objects_[mesh.object].name) + ": frame " +
                                   Number(frames_.first + index * frames_.step) +
                                   " lies further from the first frame than a float32 can tell");
        // An accessor without a buffer view reads as zeros in glTF, which is just what a frame
        // equal to the first needs. The bounds are those of the differences, not of the positions.
        Json accessor = {{"componentType", FloatComponent},
                         {"count", vertices},
                         {"type", "VEC3"},
                         {"min", Bounds(positions_.data(), vertices, 3, true)},
                         {"max", Bounds(positions_.data(), vertices, 3, false)}};
        // A moved point costs its index and its difference as a sparse value, 16 bytes against 12.
        if (!moved.empty() && (compress_ || 16 * moved.size() >= 12 * vertices)) {
            // Of 1000 vertices, 750 moved ones would take 16 * 750 = 12000 bytes, no less than the
            // whole stream, so all are written; 749 take 11984 and go sparse. A compressed play
            // writes all of them as soon as one moves.
            const std::optional<std::size_t> view =
                AddView(positions_.data(), positions_.size() * sizeof(float), ArrayBuffer, 12, vertices,
                        Stream::Attributes);
            if (!view) return false;
            accessor["bufferView"] = *view;
        } else if (!moved.empty()) {
            std::vector<float> values;
            values.reserve(3 * moved.size());
            for (uint32_t v : moved) values.insert(values.end(), &positions_[3 * v], &positions_[3 * v] + 3);
            // moved was filled in rising order of vertices, as glTF requires of sparse indices.
            // Target 0 keeps both the target and the stride off these views, which glTF forbids
            // for sparse data.
            const std::optional<std::size_t> indices =
                AddView(moved.data(), moved.size() * sizeof(uint32_t), 0, 4, moved.size(), Stream::Plain);
            const std::optional<std::size_t> differences =
                indices ? AddView(values.data(), values.size() * sizeof(float), 0, 12, moved.size(),
                                  Stream::Plain)
                        : std::nullopt;
            if (!differences) return false;
            // The accessor's own count remains the number of vertices; those not listed here keep
            // a difference of 0.
            accessor["sparse"] = {
                {"count", moved.size()},
                {"indices", {{"bufferView", *indices}, {"componentType", UnsignedIntComponent}}},
                {"values", {{"bufferView", *differences}}}};
        }
        // A still frame adds a target too: the weights reach a target by its place, so leaving one
        // out would shift all later frames and break the common count.
        mesh.targets.push_back({{"POSITION", AddAccessor(std::move(accessor))}});
        return true;
    }

    // The animation's times, and its weights: at frame i, 1 for target i - 1 and 0 for the others.
    bool AddTimesAndWeights() {
        const std::optional<std::size_t> times =
            AddView(times_.data(), times_.size() * sizeof(float), 0, 4, times_.size(), Stream::Plain);
        if (!times) return false;
        // glTF requires bounds for an animation's input. The times were checked to increase, so
        // the first and last are the least and most.
        timesAccessor_ = AddAccessor({{"bufferView", *times},
                                      {"componentType", FloatComponent},
                                      {"count", times_.size()},
                                      {"type", "SCALAR"},
                                      {"min", Json::array({times_.front()})},
                                      {"max", Json::array({times_.back()})}});
        // One row per frame, one column per target. Three frames with two targets give 0 0, 1 0, 0
        // 1: the row of the first frame stays 0 and shows the mesh itself, and the ones land at 1
        // * 2 + 0 = 2 and 2 * 2 + 1 = 5.
        std::vector<float> weights(frames_.count * targets_, 0.0f);
        for (std::size_t i = 1; i < frames_.count; ++i) weights[i * targets_ + (i - 1)] = 1.0f;
        const std::optional<std::size_t> view =
            AddView(weights.data(), weights.size() * sizeof(float), 0, 4, weights.size(), Stream::Plain);
        if (!view) return false;
        weightsAccessor_ = AddAccessor({{"bufferView", *view},
                                        {"componentType", FloatComponent},
                                        {"count", weights.size()},
                                        {"type", "SCALAR"}});
        return true;
    }

    // Builds the whole JSON from what the earlier steps gathered. Buffer 0 is the binary chunk,
    // and buffer 1 exists only in a compressed play.
    Json Document() const {
        Json document = {{"asset", {{"version", "2.0"}, {"generator", "ept"}}}, {"scene", 0}};
        Json nodes = Json::array(), meshes = Json::array(), channels = Json::array(),
             targetNames = Json::array();
        // Starts at 1, as the first frame has no target; the names carry the frame numbers as
        // written, in the order of the targets.
        for (std::size_t i = 1; i < frames_.count; ++i)
            targetNames.push_back("frame " + Number(frames_.WrittenAt(i)));
        for (const Mesh& mesh : meshes_) {
            const std::string name(objects_[mesh.object].name);
            Json described = {{"name", name}, {"primitives", Json::array({mesh.primitive})}};
            if (mesh.animated && targets_ > 0) {
                described["primitives"][0]["targets"] = mesh.targets;
                // With these resting weights a viewer that does not play the animation shows the
                // first frame.
                described["weights"] = std::vector<float>(targets_, 0.0f);
                described["extras"]["targetNames"] = targetNames;
                // nodes.size() is read before this mesh's node is added and so is the index the
                // node will have; the mesh index two lines on works the same way. All channels
                // share sampler 0.
                channels.push_back(
                    {{"sampler", 0}, {"target", {{"node", nodes.size()}, {"path", "weights"}}}});
            }
            nodes.push_back({{"name", name}, {"mesh", meshes.size()}});
            meshes.push_back(std::move(described));
        }
        Json scene = {{"nodes", Json::array()}};
        // The nodes have no parents, so all of them are roots of the scene.
        for (std::size_t i = 0; i < nodes.size(); ++i) scene["nodes"].push_back(i);
        document["scenes"] = Json::array({scene});
        document["nodes"] = nodes;
        document["meshes"] = meshes;
        document["accessors"] = accessors_;
        document["bufferViews"] = views_;
        Json binary = Json::object();
        // Buffer 0 has no uri, which in a GLB refers it to the binary chunk.
        binary["byteLength"] = scratch_.Size();
        document["buffers"] = Json::array({binary});
        if (compress_) {
            // The streams as decoded: a buffer of no bytes of its own, which the extension fills.
            Json fallback = Json::object();
            fallback["byteLength"] = fallbackBytes_;
            fallback["extensions"][Meshopt]["fallback"] = true;
            document["buffers"].push_back(fallback);
            document["extensionsUsed"] = Json::array({Meshopt});
            // Required and not merely used, because the file holds no uncompressed copy that a
            // reader without the extension could turn to.
            document["extensionsRequired"] = Json::array({Meshopt});
        }
        // Both accessor indices are set only when AddTimesAndWeights ran, which is exactly when
        // there are channels.
        if (!channels.empty()) {
            Json sampler = Json::object();
            sampler["input"] = timesAccessor_;
            sampler["output"] = weightsAccessor_;
            // Between two frames the weight passes from one target to the next: halfway from the
            // second frame to the third both are 0.5, which puts each point midway between its two
            // positions.
            sampler["interpolation"] = "LINEAR";
            Json animation = Json::object();
            animation["channels"] = channels;
            animation["samplers"] = Json::array({sampler});
            document["animations"] = Json::array({animation});
        }
        return document;
    }

    // Held by reference, so the row of the format table must outlive the writer.
    const CacheFormat& format_;
    std::string file_;
    bool compress_ = false;
    PlayedFrames frames_;
    std::span<const PlayedObject> objects_;
    std::vector<Mesh> meshes_;
    std::size_t animated_ = 0;
    std::size_t targets_ = 0;  // of every animated mesh: one per frame after the first
    std::vector<float> times_;
    // One buffer reused for all meshes and frames, so its contents last only until the next
    // VertexPositions.
    std::vector<float> positions_;  // the frame at hand's, then its differences
    Scratch scratch_;
    Json accessors_ = Json::array();
    Json views_ = Json::array();
    uint64_t fallbackBytes_ = 0;  // of the streams compressed, as they are when decoded
    std::size_t timesAccessor_ = 0;
    std::size_t weightsAccessor_ = 0;
    std::size_t played_ = 0;
};

}  // namespace

// The writer keeps a reference to format, which must stay valid as long as the writer is used.
std::unique_ptr<FrameWriter> PlayWriter(const CacheFormat& format) {
    return std::make_unique<GlbWriter>(format);
}

}  // namespace app::gltf
