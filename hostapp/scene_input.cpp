#include "hostapp/scene_input.h"

#include <filesystem>

#include "hostapp/file_contents.h"
#include "hostapp/obj_document.h"
#include "hostapp/scene_file.h"

namespace hostapp {

EptDocument* LoadSceneInput(const std::string& path, std::string& error) {
    std::error_code failure;
    std::filesystem::path absolute = std::filesystem::absolute(path, failure).lexically_normal();
    std::string file = failure ? path : absolute.string();
    if (absolute.extension() == ".eptscene") return LoadScene(file, error);

    std::filesystem::file_status status = std::filesystem::status(file, failure);
    std::string contents;
    if (!std::filesystem::exists(status)) {
        error = file + ": no such file";
    } else if (std::filesystem::is_directory(status)) {
        error = file + ": a folder, not a scene file";
    } else if (!ReadWholeFile(file, contents)) {
        error = file + ": cannot be read";
    } else if (LooksLikeScene(contents)) {
        return LoadScene(file, error);
    } else if (!LooksLikeObj(contents)) {
        error = file + ": neither a saved scene nor an OBJ file";
    } else if (EptDocument* document = LoadObjDocument(file)) {
        return document;
    } else {
        error = file + ": cannot be loaded as OBJ: a face names a point the file does not define";
    }
    return nullptr;
}

}  // namespace hostapp
