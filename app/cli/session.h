// What every command's run goes through: the module started and ended around it, and SCENE loaded
// and freed around its work.
#pragma once

#include <functional>
#include <string>

#include "app/services/module_file.h"
#include "host/host_api.h"

namespace app::cli {

// Runs work with the module (the default one for an empty path) loaded, started and registered.
// work is told whether the module came up complete (else one line on standard error said what lacks).
// What work printed is flushed before the module ends, as a host ends it before it quits.
// notStarted after one line on standard error when the module cannot be loaded or refuses to start.
// Else work's exit code, or 1 when that is 0 and the module left something behind (a line per kind
// of thing) or reported a lack of memory.
int WithModule(const std::string& modulePath,
               const std::function<int(const ModuleFile& module, bool complete)>& work, int notStarted = 1);

// Runs work on SCENE, loaded as a saved scene or an OBJ file and freed after work; its exit code.
// notLoaded after one line on standard error when the scene cannot be loaded.
int WithScene(const std::string& scene, const std::function<int(EptDocument* document)>& work,
              int notLoaded = 1);

// WithScene with the lock of lockedFile held from before the load until after work.
// A second command that saves the same scene waits, then loads what this one saved.
// 1 after one line on standard error when the lock cannot be had.
int WithLockedScene(const std::string& scene, const std::string& lockedFile,
                    const std::function<int(EptDocument* document)>& work);

}  // namespace app::cli
