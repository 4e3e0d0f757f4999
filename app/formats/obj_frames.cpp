/*
 * Writes a play as OBJ text, one file per frame for the whole scene or one per frame for each
 * animated object. Start keeps the target and the objects, Frame builds each file in memory as an
 * ObjText and writes it out, and Finish checks that as many frames came as were announced. Objects
 * count their points from 0 on their own, while OBJ counts from 1 through the whole file;
 * AddObject passes the offsets and ObjText::Face does the sum.
 */
#include "app/formats/obj_frames.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "app/files/replacing_writer.h"
#include "app/formats/cache_formats.h"

namespace app {
namespace {

// Without a format or precision, to_chars gives the shortest digits that read back as the same
// float, 0.1 for 0.1f, with a point as the decimal sign in any locale. If it fails, nothing is
// appended.
void AppendFloat(std::string& out, float value) {
    char digits[32];
    auto [end, failure] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, failure == std::errc() ? end : digits);
}

class ObjFrames : public FrameWriter {
public:
    explicit ObjFrames(const CacheFormat& format) : format_(format) {}

    // Writes no file yet. The objects are kept as a view, so they must stay in place until Finish.
    bool Start(const PlayTarget& target, std::span<const PlayedObject> objects,
               const PlayedFrames& frames) override {
        folder_ = target.folder;
        sceneName_ = target.sceneName;
        together_ = target.objectsTogether;
        objects_ = objects;
        firstNumber_ = frames.FirstFileNumber();
        frames_ = frames.count;
        // The libraries as the files' own folder reaches them.
        for (const std::string& library : target.materialLibraries) {
            std::error_code failed;
            // The form with an error code does not throw. It gives an empty path when no relative
            // one exists, as between two drives, and the library is then named as it was given.
            // From /out/play, /out/mat/a.mtl becomes ../mat/a.mtl.
            const std::filesystem::path relative = std::filesystem::relative(library, folder_, failed);
            libraries_.push_back("mtllib " + (failed || relative.empty() ? library : relative.string()));
        }
        return true;
    }

    // points[k] holds the points of objects_[k] at this frame, so both lists must run in the same
    // order. After a failure no further frame is written.
    bool Frame(std::size_t index, std::span<const std::span<const EptPoint>> points) override {
        if (Failed()) return false;
        if (together_) {
            ObjText text = Head();
            int64_t pointsBefore = 0, texturesBefore = 0;
            // Objects that do not move are written as well, since each file must hold the full
            // scene. The two counts grow only after an object is added: behind a first object of 8
            // points, the second starts at offset 8.
            for (std::size_t k = 0; k < objects_.size(); ++k) {
                AddObject(text, objects_[k], points[k], pointsBefore, texturesBefore);
                pointsBefore += static_cast<int64_t>(points[k].size());
                texturesBefore += static_cast<int64_t>(objects_[k].textureCoordinates.size());
            }
            if (!Write(File(sceneName_, index), text)) return false;
        }
        for (std::size_t k = 0; !together_ && k < objects_.size(); ++k) {
            // A still object gets no files of its own when objects are written apart.
            if (!objects_[k].animated) continue;
            ObjText text = Head();
            AddObject(text, objects_[k], points[k], 0, 0);
            if (!Write(File(objects_[k].name, index), text)) return false;
        }
        // Reached only when every file of the frame was written, so played_ is also the index of
        // the first frame missing, which Finish relies on.
        ++played_;
        return true;
    }

    // Every frame came as its own file, whole; a play that stopped early is told of by the frame
    // it did not write.
    bool Finish() override {
        if (Failed() || played_ == frames_) return !Failed();
        // Looks for one file to name in the error: the scene's, or that of the first animated
        // object. After 3 of 10 frames it is the file of index 3.
        for (const PlayedObject& object : objects_) {
            if (!object.animated) continue;
            return Fail(File(together_ ? sceneName_ : std::string(object.name), played_),
                        "not written: the play stopped after " + std::to_string(played_) + " of " +
                            std::to_string(frames_) + " frames");
        }
        return true;
    }

private:
    std::string File(std::string_view base, std::size_t index) const {
        // Must follow the same choice as Frame, so that base is the scene's name in one layout and
        // an object's in the other.
        const FileLayout layout = together_ ? FileLayout::PerSceneAndFrame : FileLayout::PerObjectAndFrame;
        return (std::filesystem::path(folder_) / PlayFileName(format_, layout, base, firstNumber_ + index))
            .string();
    }

    ObjText Head() const {
        ObjText text;
        // The libraries open each file, ahead of any statement that may use their materials.
        for (const std::string& library : libraries_) text.Statement(library);
        return text;
    }

    // The object after what the file holds before it; its statements where they stood among its
    // faces. A face that reaches into other objects' points only a file of all of them holds.
    void AddObject(ObjText& text, const PlayedObject& object, std::span<const EptPoint> points,
                   int64_t pointsBefore, int64_t texturesBefore) const {
        text.Object(object.name);
        for (const EptPoint& point : points) text.Point(point);
        for (const TextureCoordinate& coordinate : object.textureCoordinates) text.Texture(coordinate);
        std::size_t next = 0;
        // Runs one step past the last face so that statements after it are written too: with 2
        // faces, one whose beforeFace is 2 goes out at f = 2. The statements must be sorted by
        // beforeFace, as next only moves forward.
        for (std::size_t f = 0; f <= object.faces.size(); ++f) {
            for (; next < object.statements.size() && object.statements[next].beforeFace <= f; ++next)
                text.Statement(object.statements[next].text);
            if (f == object.faces.size()) break;
            const PlayedFace& face = object.faces[f];
            if (face.local)
                text.Face(face.corners, face.textures, pointsBefore, texturesBefore);
            else if (together_)
                text.Face(face.corners);
        }
    }

    bool Write(const std::string& file, const ObjText& text) {
        ReplacingWriter writer;
        // The text is complete before the file is opened, and the file is reported as written only
        // after the commit succeeded.
        if (!writer.Open(file) || !writer.Write(text.Text().data(), text.Text().size()) ||
            !writer.CommitNow())
            return Fail(file, writer.Error());
        Wrote(file);
        return true;
    }

    // A reference, so the format must outlive the writer.
    const CacheFormat& format_;
    std::string folder_;
    std::string sceneName_;
    bool together_ = false;
    std::vector<std::string> libraries_;  // the "mtllib" statements
    std::span<const PlayedObject> objects_;
    std::size_t firstNumber_ = 0;
    std::size_t frames_ = 0;  // announced
    std::size_t played_ = 0;
};

}  // namespace

std::string ObjFrameFileName(std::string_view objectName, std::size_t frame) {
    return PlayFileName(*CacheFormatNamed("obj"), objectName, frame);
}

void ObjText::Object(std::string_view name) {
    // An object without a name gets no "o" line.
    if (!name.empty()) Statement("o " + std::string(name));
}

void ObjText::Statement(std::string_view statement) {
    // A line break would end the statement early.
    const std::size_t start = text_.size();
    text_ += statement;
    // Begins at start because the line ends before it belong to earlier lines and must stay.
    for (std::size_t i = start; i < text_.size(); ++i)
        if (text_[i] == '\n' || text_[i] == '\r') text_[i] = ' ';
    text_ += '\n';
}

void ObjText::Point(const EptPoint& point) {
    text_ += "v ";
    AppendFloat(text_, point.x);
    text_ += ' ';
    AppendFloat(text_, point.y);
    text_ += ' ';
    AppendFloat(text_, point.z);
    text_ += '\n';
}

void ObjText::Texture(const TextureCoordinate& coordinate) {
    text_ += "vt ";
    AppendFloat(text_, coordinate.u);
    text_ += ' ';
    AppendFloat(text_, coordinate.v);
    // The third coordinate is optional in OBJ and counts as 0 when left out.
    if (coordinate.w != 0.0f) {
        text_ += ' ';
        AppendFloat(text_, coordinate.w);
    }
    text_ += '\n';
}

void ObjText::Face(std::span<const int32_t> corners, std::span<const int32_t> textureCorners,
                   int64_t pointOffset, int64_t textureOffset) {
    text_ += 'f';
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The offset is 64 bits wide, so the sum is too and cannot overflow as two 32-bit values
        // might. Corner 0 with texture 2, after 8 points and 4 texture coordinates, becomes 9/7.
        text_ += ' ' + std::to_string(corners[i] + pointOffset + 1);
        // Corners beyond the end of textureCorners are written as a point number alone, so an
        // empty list gives a face without textures.
        if (i < textureCorners.size()) text_ += '/' + std::to_string(textureCorners[i] + textureOffset + 1);
    }
    text_ += '\n';
}

std::unique_ptr<FrameWriter> ObjFramesWriter(const CacheFormat& format) {
    return std::make_unique<ObjFrames>(format);
}

}  // namespace app
