/*
 * Turns an object name into a file or folder name by swapping separators one for one, so "a/b" and
 * "a:b" both give "a_b".
 */
#include "app/formats/object_file_name.h"

namespace app {

std::string ObjectFileName(std::string_view objectName) {
    if (objectName.empty()) return "unnamed";
    std::string safe(objectName);
    for (char& c : safe)
        if (c == '/' || c == ':' || c == '\\') c = '_';
    return safe;
}

std::optional<std::string> ObjectFolderName(std::string_view objectName) {
    std::string name = ObjectFileName(objectName);
    if (name == "." || name == "..") return std::nullopt;
    return name;
}

}  // namespace app
