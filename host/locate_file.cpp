/*
 * Forwards both lookups to the host's table and turns its int32_t answers, non-zero for found,
 * into bool.
 */
#include "host/locate_file.h"

namespace host {

bool FileExists(const Path& file) { return Interface().FileExists(file.Handle()) != 0; }

bool LocateFile(const Path& documentPath, const Path& fileName, Path& result) {
    return Interface().LocateFile(documentPath.Handle(), fileName.Handle(), result.Handle()) != 0;
}

}  // namespace host
