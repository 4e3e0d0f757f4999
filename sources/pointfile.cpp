#include "sources/pointfile.h"

#include <cstddef>

#include "host/binary_file.h"
#include "host/object.h"

namespace ept {
namespace {

// The points are handed to the host's many-values calls as one run of floats.
static_assert(sizeof(Point) == 3 * sizeof(float) && sizeof(EptPoint) == 3 * sizeof(float));

bool OpenPointFile(host::BinaryFile& file, const host::Path& path, int32_t mode) {
    return file.Open(path, mode, EPT_FILE_REPORT_ERRORS, EPT_BYTE_ORDER_LITTLE, EPT_POINT_FILE_TYPE,
                     EPT_POINT_FILE_CREATOR);
}

// Whether the file, read up to its points, holds fewer than count whole points. False where the host
// cannot tell its length.
bool HoldsLessThan(const host::BinaryFile& file, int32_t count) {
    const int64_t left = file.BytesLeft();
    return left >= 0 && left / static_cast<int64_t>(sizeof(Point)) < count;
}

}  // namespace

void WritePointFile(EptObject* object, const host::Path& path) {
    if (host::GetObjectType(object) != host::MeshObjectType) return;
    const int32_t count = host::GetPointCount(object);
    const EptPoint* points = host::GetPointArray(object);
    if (!points) return;

    host::BinaryFile file;
    if (!OpenPointFile(file, path, EPT_FILE_WRITE)) return;

    file.WriteInt32(count);
    if (count > 0 && host::BinaryFile::OffersArrays()) {
        file.WriteFloat32Array(&points->x, 3 * static_cast<std::size_t>(count));
    } else {
        // Values go straight through the table: a wrapper call per value would cost more than the
        // value's copy into the host's buffer. A failed write stops nothing.
        EptBinaryFile* const handle = file.Handle();
        const auto writeFloat = host::Interface().WriteFloat32;
        for (int32_t i = 0; i < count; ++i) {
            writeFloat(handle, points[i].x);
            writeFloat(handle, points[i].y);
            writeFloat(handle, points[i].z);
        }
    }
    file.Close();
}

void ReadPointFile(const host::Path& path, Stack<Point>& points, int32_t playedCount) {
    host::BinaryFile file;
    if (!OpenPointFileToRead(file, path, EPT_FILE_REPORT_ERRORS)) {
        points.Clear();
        return;
    }
    ReadOpenPointFile(file, points, playedCount);
}

bool OpenPointFileToRead(host::BinaryFile& file, const host::Path& path, int32_t errorReport) {
    return file.Open(path, EPT_FILE_READ, errorReport, EPT_BYTE_ORDER_LITTLE, EPT_POINT_FILE_TYPE,
                     EPT_POINT_FILE_CREATOR);
}

void ReadOpenPointFile(host::BinaryFile& file, Stack<Point>& points, int32_t playedCount) {
    // A file too short for its count announces nothing, whatever a failed read left in count.
    int32_t count = 0;
    if (!file.ReadInt32(count)) count = 0;
    // Checked before any memory is asked for: a 16-byte file may announce a billion points.
    if (count > 0 && playedCount != AnyPointCount && count != playedCount && HoldsLessThan(file, count)) {
        points.Clear();
        file.Close();
        return;
    }
    const bool blockCalls = host::BinaryFile::OffersArrays();
    // A block of the right size is read over in place; any other is given back first, so that the
    // new one starts as the zeros SetCount gives. The per-value reads stop a point at its first
    // failure and rely on those zeros, so they always start from a fresh block.
    if (count <= 0 || points.count != count || !blockCalls) points.Clear();
    // A count of 0 or below leaves the array empty and takes no memory.
    if (count > 0 && points.SetCount(count)) {
        // The values not read are 0, the count stays. One block read stops at the last whole value
        // the file holds, which is where the per-value loop below stops reading too: the host's end
        // of file is sticky, so every read after the first failure fails.
        if (blockCalls) {
            float* const values = &points.elements->x;
            const std::size_t wanted = 3 * static_cast<std::size_t>(points.count);
            const std::size_t read = file.ReadFloat32Array(values, wanted);
            for (std::size_t i = read; i < wanted; ++i) values[i] = 0.0f;
        } else {
            EptBinaryFile* const handle = file.Handle();
            const auto readFloat = host::Interface().ReadFloat32;
            Point* const end = points.elements + points.count;
            for (Point* point = points.elements; point != end; ++point) {
                if (!readFloat(handle, &point->x)) continue;
                if (!readFloat(handle, &point->y)) continue;
                readFloat(handle, &point->z);
            }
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

host::Text PointFileSuffix() { return host::Text("ept"); }

host::Path MakePointFileComponent(const host::Text& name) {
    host::Path component(MakeSafeFileName(name));
    if (component.IsEmpty()) return host::Path(host::Text("unnamed"));
    return component;
}

host::Path MakePointFileName(const host::Path& folder, const host::Text& name) {
    host::Path file = folder.Join(MakePointFileComponent(name));
    file.SetSuffix(PointFileSuffix());
    return file;
}

}  // namespace ept
