#include "app/jobs/write_report.h"

#include <cstdint>

#include "app/files/shown_name.h"
#include "app/formats/point_file.h"

namespace app::write_report {

std::optional<int32_t> PointCount(const std::string& file) {
    point_file::Reader reader;
    std::string error;
    return reader.Open(file, error) ? reader.Count() : std::nullopt;
}

void PrintWritten(std::ostream& out, const std::string& file) {
    const std::optional<int32_t> count = PointCount(file);
    out << ShownName(file) << ": " << (count ? Counted(static_cast<std::size_t>(*count), "point") : "written")
        << "\n";
}

Problem NotWritten(const WrittenFile& file) {
    Problem problem =
        Problem(ProblemKind::WriteFailed, Weight::Failure, file.path).With(Figure::Opened, file.opened);
    problem.told = file.failedOpenReported;
    return problem;
}

std::string Failure(const WrittenFile& file) {
    if (!file.opened) return "cannot be opened for writing";
    if (!file.complete) return "was not written whole";
    return {};
}

std::string Counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace app::write_report

namespace app::jobs {

WrittenPointFile ReadBack(const std::string& file) { return {file, write_report::PointCount(file)}; }

}  // namespace app::jobs
