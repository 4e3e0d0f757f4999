#include "sources/module_resources.h"

#include "host/module_memory.h"
#include "host/resource_files.h"
#include "host/text.h"
#include "sources/allocation_sites.h"

namespace ept {

bool ModuleResourceHolder::Load(const char* modulePath) {
    if (!folder_) {
        const host::Path folder = host::Path(host::Text(modulePath)).FolderPart();
        folder_ = host::New<host::Path>(ResourceFolderSite.sourceFile, ResourceFolderSite.line, folder);
        if (!folder_) return false;
        if (!folder_->Handle()) {  // the block came, the host's path did not
            host::Delete(folder_);
            folder_ = nullptr;
            return false;
        }
    }
    if (!loaded_) {
        handle_ = host::LoadResources(*folder_);
        loaded_ = true;
    }
    return handle_ != nullptr;
}

// Clearing the flag too lets a module started again after its last end load its resources anew.
void ModuleResourceHolder::Release() {
    loaded_ = false;
    if (handle_) {
        host::FreeResources(handle_);
        handle_ = nullptr;
    }
    if (folder_) {
        host::Delete(folder_);
        folder_ = nullptr;
    }
}

}  // namespace ept
