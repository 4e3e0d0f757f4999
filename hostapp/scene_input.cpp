/*
 * Turns a path into a live document, choosing between the saved-scene loader and the OBJ loader by
 * extension first and by contents otherwise.
 */
#include "hostapp/scene_input.h"

#include <filesystem>

#include "hostapp/file_contents.h"
#include "hostapp/obj_document.h"
#include "hostapp/scene_file.h"

namespace hostapp {

EptDocument* LoadSceneInput(const std::string& path, std::string& error) {
    std::error_code failure;
    std::filesystem::path absolute = std::filesystem::absolute(path, failure).lexically_normal();
    // absolute() gives an empty path on failure, so the path as given stands in; the extension
    // test then fails and the contents decide.
    std::string file = failure ? path : absolute.string();
    if (absolute.extension() == ".eptscene") return LoadScene(file, error);

    std::string contents;
    if (!ReadWholeFile(file, contents)) {
        error = file + ": " + UnreadableReason(file);
    } else if (LooksLikeScene(contents)) {
        return LoadScene(file, error);
    } else if (!LooksLikeObj(contents)) {
        error = file + ": neither a saved scene nor an OBJ file";
    } else if (EptDocument* document = LoadObjDocument(file, &error)) {
        return document;
    } else {
        error = file + ": " + error;
    }
    return nullptr;
}

}  // namespace hostapp
