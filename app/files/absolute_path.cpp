#include "app/files/absolute_path.h"

#include <filesystem>
#include <system_error>

namespace app {

std::string AbsolutePath(const std::string& path) noexcept {
    try {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
        if (!failure && !absolute.empty()) return absolute.lexically_normal().string();
    } catch (...) {
        // Memory ran out on the way: the path as given is still a path.
    }
    return path;
}

}  // namespace app
