#include "pointfile.h"

namespace ept {
namespace {

// One open binary file; whatever happens, it is closed and freed on the way out.
class PointFile {
public:
    PointFile(const host::Path& path, int32_t mode) : host_(host::Interface()), file_(host_.CreateBinaryFile()) {
        if (file_ && host_.OpenBinaryFile(file_, path.Handle(), mode, EPT_FILE_REPORT_ERRORS,
                                          EPT_BYTE_ORDER_LITTLE, EPT_POINT_FILE_TYPE,
                                          EPT_POINT_FILE_CREATOR)) {
            open_ = true;
        }
    }
    ~PointFile() {
        if (open_) host_.CloseBinaryFile(file_);
        if (file_) host_.FreeBinaryFile(file_);
    }
    PointFile(const PointFile&) = delete;
    PointFile& operator=(const PointFile&) = delete;

    bool IsOpen() const { return open_; }
    EptBinaryFile* Handle() const { return file_; }

private:
    const EptHostInterface& host_;
    EptBinaryFile* const file_;
    bool open_ = false;
};

}  // namespace

void WritePointFile(EptObject* object, const host::Path& path) {
    const EptHostInterface& host = host::Interface();
    if (host.GetObjectType(object) != EPT_OBJECT_MESH) return;
    const int32_t count = host.GetPointCount(object, EPT_POINT_DATA);
    const EptPoint* points = host.GetPointArray(object, EPT_POINT_DATA, 0);
    if (!points) return;

    PointFile file(path, EPT_FILE_WRITE);
    if (!file.IsOpen()) return;

    // A failed write stops nothing: the file keeps what got through.
    EptBinaryFile* const handle = file.Handle();
    const auto writeFloat = host.WriteFloat32;
    host.WriteInt32(handle, count);
    for (int32_t i = 0; i < count; ++i) {
        writeFloat(handle, points[i].x);
        writeFloat(handle, points[i].y);
        writeFloat(handle, points[i].z);
    }
}

void ReadPointFile(const host::Path& path, Stack<Point>& points) {
    const EptHostInterface& host = host::Interface();
    PointFile file(path, EPT_FILE_READ);
    if (!file.IsOpen()) return;

    EptBinaryFile* const handle = file.Handle();
    int32_t count = 0;  // a file too short for its count announces nothing
    host.ReadInt32(handle, &count);
    // A negative count leaves the array empty: SetCount never lowers it and takes no memory for it.
    if (count == 0 || !points.SetCount(count)) return;

    // A point the file ends in keeps the zeros of its remaining coordinates; the count stays.
    const auto readFloat = host.ReadFloat32;
    Point* const read = points.elements;
    for (int32_t i = 0; i < points.count; ++i) {
        Point& point = read[i];
        if (!readFloat(handle, &point.x)) continue;
        if (!readFloat(handle, &point.y)) continue;
        readFloat(handle, &point.z);
    }
}

host::Text MakeSafeFileName(const host::Text& text) {
    host::Text safe(text);
    const int32_t length = safe.Length();
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t character = safe.CharAt(i);
        if (character == '/' || character == ':' || character == '\\') safe.SetCharAt(i, '_');
    }
    return safe;
}

host::Path MakePointFileName(const host::Path& folder, const host::Text& name) {
    host::Path file = folder.Join(host::Path(MakeSafeFileName(name)));
    file.SetSuffix(host::Text("ept"));
    return file;
}

}  // namespace ept
