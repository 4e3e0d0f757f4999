#include "host/host_resource.h"

#include "host/module_memory.h"
#include "host/resource_files.h"
#include "host/text.h"

namespace host {
namespace {

// The tag under which the host accounts for the remembered folder.
constexpr const char* FolderSource = "host_resource.cpp";
constexpr int32_t FolderLine = 59;

}  // namespace

bool HostResource::Load(const char* modulePath) {
    if (!folder_) {
        const Path folder = Path(Text(modulePath)).FolderPart();
        folder_ = New<Path>(FolderSource, FolderLine, folder);
        if (!folder_) return false;
        if (!folder_->Handle()) {  // the block came, the host's path did not
            Delete(folder_);
            folder_ = nullptr;
            return false;
        }
    }
    if (!loaded_) {
        handle_ = LoadResources(*folder_);
        loaded_ = true;
    }
    return handle_ != nullptr;
}

// Clearing the flag too lets a module started again after its last end load its resources anew.
void HostResource::Release() {
    loaded_ = false;
    if (handle_) {
        FreeResources(handle_);
        handle_ = nullptr;
    }
    if (folder_) {
        Delete(folder_);
        folder_ = nullptr;
    }
}

}  // namespace host
