// The module's rule for a file named after an object, which the host keeps for the files it names
// after objects itself (`ept play`'s OBJ frames, PC2 and MDD files, `ept import`'s point files).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// objectName as one file-name component, as the module makes its point files' names before their
// suffix: every "/", ":" and "\" becomes "_"; an empty name gives "unnamed". Nothing else changes,
// so ".hidden" stays ".hidden".
std::string ObjectFileName(std::string_view objectName);

// The folder of an object's own files (`ept convert --all-objects`), named as ObjectFileName gives
// it; none for "." and "..", which name the folder itself or the one above rather than one of their own.
std::optional<std::string> ObjectFolderName(std::string_view objectName);

}  // namespace app
