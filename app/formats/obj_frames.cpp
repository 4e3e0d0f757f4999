#include "app/formats/obj_frames.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "app/files/replacing_writer.h"
#include "app/formats/cache_formats.h"

namespace app {
namespace {

void AppendFloat(std::string& out, float value) {
    char digits[32];
    auto [end, failure] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, failure == std::errc() ? end : digits);
}

class ObjFrames : public FrameWriter {
public:
    explicit ObjFrames(const CacheFormat& format) : format_(format) {}

    bool Start(const PlayTarget& target, std::span<const PlayedObject> objects,
               const PlayedFrames& frames) override {
        folder_ = target.folder;
        objects_ = objects;
        firstNumber_ = frames.FirstFileNumber();
        frames_ = frames.count;
        return true;
    }

    bool Frame(std::size_t index, std::span<const std::span<const EptPoint>> points) override {
        if (Failed()) return false;
        for (std::size_t k = 0; k < objects_.size(); ++k) {
            const PlayedObject& object = objects_[k];
            if (!object.animated) continue;
            ObjText text(object.name);
            for (const EptPoint& point : points[k]) text.Point(point);
            for (const TextureCoordinate& coordinate : object.textureCoordinates) text.Texture(coordinate);
            for (const PlayedFace& face : object.faces) text.Face(face.corners, face.textures);
            const std::string file =
                (std::filesystem::path(folder_) / PlayFileName(format_, object.name, firstNumber_ + index))
                    .string();
            ReplacingWriter writer;
            if (!writer.Open(file) || !writer.Write(text.Text().data(), text.Text().size()) ||
                !writer.CommitNow())
                return Fail(file, writer.Error());
            Wrote(file);
        }
        ++played_;
        return true;
    }

    // Every frame came as its own file, whole; a play that stopped early is told of by the frame
    // it did not write.
    bool Finish() override {
        if (Failed() || played_ == frames_) return !Failed();
        for (const PlayedObject& object : objects_) {
            if (!object.animated) continue;
            const std::string file =
                (std::filesystem::path(folder_) / PlayFileName(format_, object.name, firstNumber_ + played_))
                    .string();
            return Fail(file, "not written: the play stopped after " + std::to_string(played_) + " of " +
                                  std::to_string(frames_) + " frames");
        }
        return true;
    }

private:
    const CacheFormat& format_;
    std::string folder_;
    std::span<const PlayedObject> objects_;
    std::size_t firstNumber_ = 0;
    std::size_t frames_ = 0;  // announced
    std::size_t played_ = 0;
};

}  // namespace

std::string ObjFrameFileName(std::string_view objectName, std::size_t frame) {
    return PlayFileName(*CacheFormatNamed("obj"), objectName, frame);
}

ObjText::ObjText(std::string_view name) {
    if (name.empty()) return;
    // A line break would end the statement early.
    std::string oneLine(name);
    for (char& c : oneLine)
        if (c == '\n' || c == '\r') c = ' ';
    text_ += "o " + oneLine + "\n";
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
    if (coordinate.w != 0.0f) {
        text_ += ' ';
        AppendFloat(text_, coordinate.w);
    }
    text_ += '\n';
}

void ObjText::Face(std::span<const int32_t> corners, std::span<const int32_t> textureCorners) {
    text_ += 'f';
    for (std::size_t i = 0; i < corners.size(); ++i) {
        text_ += ' ' + std::to_string(corners[i] + 1);
        if (i < textureCorners.size()) text_ += '/' + std::to_string(textureCorners[i] + 1);
    }
    text_ += '\n';
}

std::unique_ptr<FrameWriter> ObjFramesWriter(const CacheFormat& format) {
    return std::make_unique<ObjFrames>(format);
}

}  // namespace app
