/*
 * Keeps the one table of host functions the module calls, and clears the host's state between
 * runs. The table is filled on first request and stays unchanged, while ResetHost drops what the
 * groups have gathered and leaves the table's entries in place.
 */
#include "hostapp/host_interface.h"

namespace hostapp {

const EptHostInterface* HostInterface() {
    // A local static is built once, even when threads ask together, so the returned address holds
    // until the program ends.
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
