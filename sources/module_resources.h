// ModuleResourceHolder: the module's own resource files, found in the folder that holds the module
// file, loaded once and given back once.
#pragma once

#include "host/host_api.h"
#include "host/path.h"

namespace ept {

class ModuleResourceHolder {
public:
    constexpr ModuleResourceHolder() = default;
    ~ModuleResourceHolder() { Release(); }  // a module unloaded without its last end still gives them back
    ModuleResourceHolder(const ModuleResourceHolder&) = delete;
    ModuleResourceHolder& operator=(const ModuleResourceHolder&) = delete;

    // Loads the resources beside the module file at modulePath on the first attempt only; later
    // calls repeat that attempt's outcome. False when the host had no resources or no memory.
    bool Load(const char* modulePath);

    // Gives the resources and the remembered folder back, so that a later Load starts afresh;
    // nothing when there is nothing left.
    void Release();

    bool IsLoaded() const { return handle_ != nullptr; }
    EptResources* Handle() const { return handle_; }

private:
    EptResources* handle_ = nullptr;
    bool loaded_ = false;           // the first attempt was made, whatever it gave
    host::Path* folder_ = nullptr;  // the folder of that attempt, in a block of ResourceFolderSite
};

}  // namespace ept
