/*
 * Picks the loader for a path, going by the suffix first and by the content otherwise, and puts
 * the absolute file name before the errors it reports itself.
 */
#include "app/scene/scene_input.h"

#include <filesystem>

#include "app/files/absolute_path.h"
#include "app/files/file_contents.h"
#include "app/files/shown_name.h"
#include "app/formats/obj_reader.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene_file.h"

namespace app {
namespace {

// The comparison is exact, so ".EPTSCENE" does not match and such a file is judged by its content.
bool HasSceneSuffix(const std::string& path) {
    return std::filesystem::path(path).extension() == ".eptscene";
}

}  // namespace

EptDocument* LoadSceneInput(const std::string& path, std::string& error) {
    const std::string file = AbsolutePath(path);
    // The suffix settles it, so a damaged ".eptscene" file gets the scene loader's error and is
    // not tried as OBJ.
    if (HasSceneSuffix(file)) return LoadScene(file, error);

    std::string contents;
    if (!ReadWholeFile(file, contents)) {
        error = ShownName(file) + ": " + UnreadableReason(file);
    } else if (LooksLikeScene(contents)) {
        return LoadScene(file, error);
    } else if (!LooksLikeObj(contents)) {
        error = ShownName(file) + ": neither a saved scene nor an OBJ file";
    } else if (EptDocument* document = LoadObjDocument(file, &error)) {
        return document;
    } else {
        error = ShownName(file) + ": " + error;
    }
    return nullptr;
}

bool IsSavedSceneInput(const std::string& path) {
    const std::string file = AbsolutePath(path);
    std::string contents;
    return HasSceneSuffix(file) || (ReadWholeFile(file, contents) && LooksLikeScene(contents));
}

}  // namespace app
