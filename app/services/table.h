// The host's interface table as a whole, and the reset that gives tests a fresh host.
#pragma once

#include "host/host_api.h"

namespace app {

// The table the host hands to the module with action 1: built on first use, valid for the process.
const EptHostInterface* HostInterface();

// Forgets every document, registration, dialog, queued answer, message and memory counter.
// The table itself stays valid.
void ResetHost();

// Each area fills its own entries of the table and forgets its own state.
void InstallScene(EptHostInterface& table);
void InstallRegistry(EptHostInterface& table);
void InstallResources(EptHostInterface& table);
void InstallDialogs(EptHostInterface& table);
void InstallChoosers(EptHostInterface& table);
void InstallFileSearch(EptHostInterface& table);
void InstallFolders(EptHostInterface& table);
void InstallBinaryFiles(EptHostInterface& table);
void InstallMessages(EptHostInterface& table);
void InstallMemory(EptHostInterface& table);
void InstallTexts(EptHostInterface& table);
void InstallPaths(EptHostInterface& table);

void ResetSceneEntries();
void ResetRegistry();
void ResetResources();
void ResetDialogs();
void ResetChoosers();
void ResetFolders();
void ResetBinaryFiles();
void ResetMessages();
void ResetMemory();
void ResetFileSearch();

}  // namespace app
