#include "app/files/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/files/faults.h"
#include "app/files/open_file.h"

namespace app {
bool ReadWholeFile(const std::string& file, std::string& contents) {
    std::error_code failure;
    if (faults::ReadRefusal(file) || !std::filesystem::is_regular_file(file, failure)) return false;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return false;
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    if (stream.bad()) return false;
    contents = std::move(buffer).str();
    return true;
}

std::string UnreadableReason(const std::string& file) {
    if (int refusal = faults::ReadRefusal(file)) return std::strerror(refusal);
    std::error_code failure;
    std::filesystem::file_status status = std::filesystem::status(file, failure);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    int descriptor = OpenFile(file, O_RDONLY);
    if (descriptor < 0) return std::strerror(errno);
    ::close(descriptor);
    return "cannot be read";
}

}  // namespace app
