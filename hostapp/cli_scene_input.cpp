// SCENE, the input most commands take, loaded and freed around a command's work.
#include <iostream>

#include "hostapp/cli.h"
#include "hostapp/scene.h"
#include "hostapp/scene_input.h"

namespace hostapp::cli {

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

}  // namespace hostapp::cli
