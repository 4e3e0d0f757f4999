#include "app/services/module_file.h"

#include "app/files/absolute_path.h"
#include "app/files/open_file.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "app/files/shown_name.h"
#include "app/scene/scene.h"
#include "app/services/registry.h"
#include "app/services/table.h"

namespace app {
namespace {

// dlerror's text, without the path it often starts with, since our line names the path already.
std::string LoaderReason(const std::string& path) {
    const char* text = dlerror();
    std::string reason = text ? text : "unknown reason";
    if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
    return reason;
}

}  // namespace

std::unique_ptr<ModuleFile> ModuleFile::Open(const std::string& path, std::string& error) {
    // Absolute, so dlopen never searches the library path for a bare file name.
    const std::string fullPath = AbsolutePath(path);
    // The loader would wait forever on a FIFO.
    std::string reason;
    const int fd = OpenForReading(fullPath, reason);
    if (fd < 0) {
        error = ShownName(path) + ": cannot load the module: " + reason;
        return nullptr;
    }
    ::close(fd);
    void* library = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = ShownName(path) + ": cannot load the module: " + LoaderReason(fullPath);
        return nullptr;
    }
    dlerror();
    void* entry = dlsym(library, EPT_MODULE_ENTRY_NAME);
    if (!entry) {
        error = ShownName(path) + ": not a module: " + LoaderReason(fullPath);
        dlclose(library);
        return nullptr;
    }
    return std::unique_ptr<ModuleFile>(
        new ModuleFile(std::move(fullPath), library, reinterpret_cast<EptModuleMain>(entry)));
}

ModuleFile::~ModuleFile() {
    // The scene's nodes and the registry hold entries into the file: they go before the code does.
    scene::FreeAllNodes();
    ResetRegistry();
    dlclose(library_);
}

int32_t ModuleFile::Call(int32_t action, intptr_t first, intptr_t second, const char* third) {
    return entry_(action, first, second, third);
}

int32_t ModuleFile::Start() {
    return Call(EPT_ACTION_START, reinterpret_cast<intptr_t>(HostInterface()), 0, path_.c_str());
}

int32_t ModuleFile::LoadResources() {
    return Call(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr);
}

int32_t ModuleFile::Register() { return Call(EPT_ACTION_REGISTER, 0, 0, nullptr); }

int32_t ModuleFile::End() {
    scene::FreeAllNodes();
    registry::DestroyCommandObjects();
    return Call(EPT_ACTION_END, 0, 0, nullptr);
}

std::string DefaultModulePath() {
    std::error_code failure;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) return "ept_module.so";
    return (program.parent_path() / "ept_module.so").string();
}

}  // namespace app
