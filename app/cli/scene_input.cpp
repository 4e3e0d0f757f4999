// SCENE, the input most commands take, loaded and freed around a command's work.
#include <iostream>

#include "app/cli/commands.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"

namespace app::cli {

int WithScene(const std::string& scene, const std::function<int(EptDocument* document)>& work) {
    std::string error;
    EptDocument* document = LoadSceneInput(scene, error);
    if (!document) {
        std::cerr << "ept: " << error << "\n";
        return 1;
    }
    const int result = work(document);
    scene::FreeDocument(document);
    return result;
}

}  // namespace app::cli
