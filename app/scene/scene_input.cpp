#include "app/scene/scene_input.h"

#include <filesystem>

#include "app/files/absolute_path.h"
#include "app/files/file_contents.h"
#include "app/formats/obj_reader.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene_file.h"

namespace app {
namespace {

bool HasSceneSuffix(const std::string& path) {
    return std::filesystem::path(path).extension() == ".eptscene";
}

}  // namespace

EptDocument* LoadSceneInput(const std::string& path, std::string& error) {
    const std::string file = AbsolutePath(path);
    if (HasSceneSuffix(file)) return LoadScene(file, error);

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

bool IsSavedSceneInput(const std::string& path) {
    const std::string file = AbsolutePath(path);
    std::string contents;
    return HasSceneSuffix(file) || (ReadWholeFile(file, contents) && LooksLikeScene(contents));
}

}  // namespace app
