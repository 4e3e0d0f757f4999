/*
 * Reads a written point file's count back from disk and turns a journal entry of a failed write
 * into a problem.
 */
#include "app/jobs/write_report.h"

#include <cstdint>

#include "app/formats/point_file.h"

namespace app::write_report {

std::optional<int32_t> PointCount(const std::string& file) {
    point_file::Reader reader;
    std::string error;
    // Empty in two cases: the file does not open, or it opens but the reader has no count for it.
    return reader.Open(file, error) ? reader.Count() : std::nullopt;
}

Problem NotWritten(const WrittenFile& file) {
    Problem problem = Problem(ProblemKind::WriteFailed, Weight::Failure, file.path)
                          .With(Figure::Opened, file.opened)
                          .Because(file.reason);
    problem.told = file.failedOpenReported;
    return problem;
}

}  // namespace app::write_report

namespace app::jobs {

WrittenPointFile ReadBack(const std::string& file) { return {file, write_report::PointCount(file)}; }

}  // namespace app::jobs
