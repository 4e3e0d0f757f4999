#include "sources/pointfile.h"

#include "host/binary_file.h"
#include "host/object.h"

namespace ept {
namespace {

bool OpenPointFile(host::BinaryFile& file, const host::Path& path, int32_t mode) {
    return file.Open(path, mode, EPT_FILE_REPORT_ERRORS, EPT_BYTE_ORDER_LITTLE, EPT_POINT_FILE_TYPE,
                     EPT_POINT_FILE_CREATOR);
}

}  // namespace

void WritePointFile(EptObject* object, const host::Path& path) {
    if (host::GetObjectType(object) != host::MeshObjectType) return;
    const int32_t count = host::GetPointCount(object);
    const EptPoint* points = host::GetPointArray(object);
    if (!points) return;

    host::BinaryFile file;
    if (!OpenPointFile(file, path, EPT_FILE_WRITE)) return;

    // Values go straight through the table: a wrapper call per value would cost more than the
    // value's copy into the host's buffer. A failed write stops nothing.
    EptBinaryFile* const handle = file.Handle();
    const auto writeFloat = host::Interface().WriteFloat32;
    file.WriteInt32(count);
    for (int32_t i = 0; i < count; ++i) {
        writeFloat(handle, points[i].x);
        writeFloat(handle, points[i].y);
        writeFloat(handle, points[i].z);
    }
    file.Close();
}

void ReadPointFile(const host::Path& path, Stack<Point>& points) {
    host::BinaryFile file;
    if (!OpenPointFile(file, path, EPT_FILE_READ)) return;

    // A file too short for its count announces nothing, whatever a failed read left in count.
    int32_t count = 0;
    if (!file.ReadInt32(count)) count = 0;
    // A negative count leaves the array empty: SetCount never lowers it and takes no memory for it.
    if (count != 0 && points.SetCount(count)) {
        // A point the file ends in keeps the zeros of its remaining coordinates; the count stays.
        EptBinaryFile* const handle = file.Handle();
        const auto readFloat = host::Interface().ReadFloat32;
        Point* const end = points.elements + points.count;
        for (Point* point = points.elements; point != end; ++point) {
            if (!readFloat(handle, &point->x)) continue;
            if (!readFloat(handle, &point->y)) continue;
            readFloat(handle, &point->z);
        }
    }
    file.Close();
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
