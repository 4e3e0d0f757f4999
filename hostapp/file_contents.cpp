#include "hostapp/file_contents.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostapp/faults.h"

namespace hostapp {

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

}  // namespace hostapp
