#include "app/jobs/write_report.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "app/files/open_file.h"
#include "app/files/shown_name.h"

namespace app::write_report {

std::optional<int32_t> PointCount(const std::string& file) {
    std::string reason;
    const int fd = OpenForReading(file, reason);
    if (fd < 0) return std::nullopt;
    unsigned char bytes[4];
    ssize_t got;
    do {
        got = ::pread(fd, bytes, sizeof bytes, 0);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got != sizeof bytes) return std::nullopt;
    // Little-endian, as the host writes every value.
    const uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

void PrintWritten(std::ostream& out, const std::string& file) {
    const std::optional<int32_t> count = PointCount(file);
    out << ShownName(file) << ": " << (count ? Counted(static_cast<std::size_t>(*count), "point") : "written")
        << "\n";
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
