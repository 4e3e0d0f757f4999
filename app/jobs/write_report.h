// The module is never told whether its files were written; the jobs read the host's write journal
// back: what each whole file holds, and why another is not whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/problems/problem.h"
#include "app/services/binary_files.h"

namespace app::write_report {

// The point count at the head of a point file; nullopt when it cannot be read.
std::optional<int32_t> PointCount(const std::string& file);

// The problem of a journal entry that is not whole: a file that could not be opened (told when the
// host named it already) or was not written whole.
Problem NotWritten(const WrittenFile& file);

}  // namespace app::write_report

namespace app::jobs {

// A point file written whole, and the count it holds as read back (none when it cannot be read).
struct WrittenPointFile {
    std::string path;
    std::optional<int32_t> points;
};
WrittenPointFile ReadBack(const std::string& file);

}  // namespace app::jobs
