// Point files (suffix "ept"): a 32-bit point count, then x, y, z of every point as 32-bit floats,
// nothing else, through the host's binary-file service: all the coordinates in one call where the
// host's table offers it, one call per value otherwise.
#pragma once

#include "host/binary_file.h"
#include "host/host_api.h"
#include "host/path.h"
#include "host/text.h"
#include "sources/stack.h"

namespace ept {

// Writes the point data of a mesh object (type 5100) to path. Anything else, an object without a
// point block, or a file that does not open writes nothing; the caller learns nothing either way.
void WritePointFile(EptObject* object, const host::Path& path);

// playedCount of a reader whose caller takes the points at whatever count the file announces.
inline constexpr int32_t AnyPointCount = -1;

// Reads the point file at path into points. points ends empty when the file does not open,
// announces no points, or its points do not fit in memory; coordinates the file is too short for are
// 0. An array that already holds as many points as the file announces keeps its block and is read
// over (no allocation, no zero-fill); any other is emptied first.
// playedCount is the count the caller uses points at (or AnyPointCount). A file shorter than its
// count announces is read only at that count: at any other it would take memory for points it does
// not hold, to be played nowhere, so points ends empty and no memory is asked for. Where the host
// cannot tell the file's length (a table below 7502), every file is read at its count.
void ReadPointFile(const host::Path& path, Stack<Point>& points, int32_t playedCount = AnyPointCount);

// ReadPointFile in two halves, for a caller that reads a file only if it opens: the open, with the
// host told how to report a failure (EPT_FILE_REPORT_ERRORS as ReadPointFile, or
// EPT_FILE_REPORT_NOTHING from 7503 on), and the read of the file it opened, which closes it.
bool OpenPointFileToRead(host::BinaryFile& file, const host::Path& path, int32_t errorReport);
void ReadOpenPointFile(host::BinaryFile& file, Stack<Point>& points, int32_t playedCount);

// The suffix of point files, "ept", as a new text: the module keeps no text past a call.
host::Text PointFileSuffix();

// text with every "/", ":" and "\" replaced by "_", so that it can stand as one file-name component.
host::Text MakeSafeFileName(const host::Text& text);

// The last component of the point file for name, before its suffix is set: the safe form of name,
// or "unnamed" for an empty name, which joined to a folder would name the folder itself. A name
// with nothing before its last "." (".hidden", a source file named ".obj") keeps it: ".ept".
host::Path MakePointFileComponent(const host::Text& name);

// folder joined with the point-file component of name, its suffix set to "ept". An empty folder
// gives the bare file name.
host::Path MakePointFileName(const host::Path& folder, const host::Text& name);

}  // namespace ept
