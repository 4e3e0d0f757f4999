/*
 * Builds the single interface table and resets the state behind it. Each area fills in its own
 * entries once, on the first HostInterface call, and ResetHost later clears the areas' state
 * without touching the table.
 */
#include "app/services/table.h"

namespace app {

const EptHostInterface* HostInterface() {
    // A function-local static: concurrent first callers wait for one build and share its result.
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
    ResetSceneEntries();
    ResetRegistry();
    ResetResources();
    ResetChoosers();
    ResetFolders();
    ResetBinaryFiles();
    ResetMessages();
    ResetMemory();
    ResetFileSearch();
}

}  // namespace app
