#include "host_interface.h"

namespace hostapp {

// Scaffolding while the areas land: each area's own definition replaces these.
__attribute__((weak)) void InstallScene(EptHostInterface&) {}
__attribute__((weak)) void InstallRegistry(EptHostInterface&) {}
__attribute__((weak)) void InstallResources(EptHostInterface&) {}
__attribute__((weak)) void InstallDialogs(EptHostInterface&) {}
__attribute__((weak)) void InstallChoosers(EptHostInterface&) {}
__attribute__((weak)) void InstallFileSearch(EptHostInterface&) {}
__attribute__((weak)) void InstallFolders(EptHostInterface&) {}
__attribute__((weak)) void InstallBinaryFiles(EptHostInterface&) {}
__attribute__((weak)) void InstallMessages(EptHostInterface&) {}
__attribute__((weak)) void InstallMemory(EptHostInterface&) {}
__attribute__((weak)) void InstallTexts(EptHostInterface&) {}
__attribute__((weak)) void InstallPaths(EptHostInterface&) {}
__attribute__((weak)) void ResetScene() {}
__attribute__((weak)) void ResetRegistry() {}
__attribute__((weak)) void ResetResources() {}
__attribute__((weak)) void ResetDialogs() {}
__attribute__((weak)) void ResetChoosers() {}
__attribute__((weak)) void ResetFolders() {}
__attribute__((weak)) void ResetBinaryFiles() {}
__attribute__((weak)) void ResetMessages() {}
__attribute__((weak)) void ResetMemory() {}

const EptHostInterface* HostInterface() {
    static const EptHostInterface table = [] {
        EptHostInterface built{};
        built.version = EPT_INTERFACE_VERSION;
        InstallScene(built);
        InstallRegistry(built);
        InstallResources(built);
        InstallDialogs(built);
        InstallChoosers(built);
        InstallFileSearch(built);
        InstallFolders(built);
        InstallBinaryFiles(built);
        InstallMessages(built);
        InstallMemory(built);
        InstallTexts(built);
        InstallPaths(built);
        return built;
    }();
    return &table;
}

void ResetHost() {
    // Scene and dialogs first: they may still hold module objects whose memory the counters see.
    ResetDialogs();
    ResetScene();
    ResetRegistry();
    ResetResources();
    ResetChoosers();
    ResetFolders();
    ResetBinaryFiles();
    ResetMessages();
    ResetMemory();
}

}  // namespace hostapp
