#include "app/jobs/write_report.h"

#include <bit>
#include <cstdint>
#include <fstream>

namespace app::write_report {

std::optional<int32_t> PointCount(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return std::nullopt;
    // Little-endian, as the host writes every value.
    const uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

void PrintWritten(std::ostream& out, const std::string& file) {
    const std::optional<int32_t> count = PointCount(file);
    out << file << ": " << (count ? Counted(static_cast<std::size_t>(*count), "point") : "written") << "\n";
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
