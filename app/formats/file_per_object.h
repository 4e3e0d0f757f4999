// A play written as one cache file per animated object, through a format's writer of one file
// (pc2::Writer, mdd::Writer): each file is whole after the last frame, or not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/formats/cache_formats.h"
#include "app/formats/frame_writer.h"

namespace app {

template <typename Writer>
class FilePerObject : public FrameWriter {
public:
    // Opens writer on file for an object of pointCount points, the header made from frames.
    using Opener = bool (*)(Writer& writer, const std::string& file, int32_t pointCount,
                            const PlayedFrames& frames);
    FilePerObject(const CacheFormat& format, Opener open) : format_(format), open_(open) {}

    bool Start(const PlayTarget& target, std::span<const PlayedObject> objects,
               const PlayedFrames& frames) override {
        for (std::size_t k = 0; k < objects.size(); ++k) {
            if (!objects[k].animated) continue;
            const std::string file =
                (std::filesystem::path(target.folder) / PlayFileName(format_, objects[k].name)).string();
            Open& opened = files_.emplace_back(Open{k, file, std::make_unique<Writer>()});
            const std::size_t points = objects[k].pointCount;
            if (points > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
                return Stop(file, "too many points for one file of the format");
            if (!open_(*opened.writer, file, static_cast<int32_t>(points), frames))
                return Stop(file, opened.writer->Error());
        }
        return true;
    }

    bool Frame(std::size_t, std::span<const std::span<const EptPoint>> points) override {
        if (Failed()) return false;
        for (Open& open : files_) {
            const std::span<const EptPoint> frame = points[open.object];
            if (!open.writer->Add(frame.data(), frame.size())) return Stop(open.file, open.writer->Error());
        }
        return true;
    }

    bool Finish() override {
        if (Failed()) return false;
        for (Open& open : files_) {
            if (!open.writer->Finish()) return Stop(open.file, open.writer->Error());
            Wrote(open.file);
        }
        return true;
    }

private:
    // Fails, and drops every file not finished yet, so that none is left behind.
    bool Stop(const std::string& file, const std::string& reason) {
        Fail(file, reason);
        files_.clear();  // file and reason may be a dropped file's: used before
        return false;
    }

    struct Open {
        std::size_t object;
        std::string file;
        std::unique_ptr<Writer> writer;
    };
    const CacheFormat& format_;
    Opener open_;
    std::vector<Open> files_;
};

}  // namespace app
