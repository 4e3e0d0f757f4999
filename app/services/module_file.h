// Loading a module file and talking to it through its one entry point, as a host does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_api.h"

namespace app {

class ModuleFile {
public:
    // Loads the file and finds its entry point.
    // Null when it cannot, with "<path>: <what went wrong>: <the loader's reason>" in error.
    static std::unique_ptr<ModuleFile> Open(const std::string& path, std::string& error);

    // Destroys the scene's nodes, forgets the module's registrations, and unloads the file.
    ~ModuleFile();
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    const std::string& Path() const { return path_; }  // absolute

    int32_t Call(int32_t action, intptr_t first, intptr_t second, const char* third);

    // The host's usual sequence: Start (the table and the module's path), LoadResources, Register.
    // End destroys the scene's nodes and the command objects first, then ends the module.
    int32_t Start();
    int32_t LoadResources();
    int32_t Register();
    int32_t End();

private:
    ModuleFile(std::string path, void* library, EptModuleMain entry)
        : path_(std::move(path)), library_(library), entry_(entry) {}

    std::string path_;
    void* library_;
    EptModuleMain entry_;
};

// The module file beside the running program: <folder of /proc/self/exe>/ept_module.so.
std::string DefaultModulePath();

}  // namespace app
