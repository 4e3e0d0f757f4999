#include "app/jobs/folder_holds.h"

#include <filesystem>
#include <system_error>

#include "app/services/module_contract.h"

namespace app::jobs {

FolderHolds WhatFolderHolds(const std::string& path) {
    FolderHolds holds;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return holds;
    holds.folder = true;
    for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string suffix = entry->path().extension().string();
        holds.objFiles += suffix == ".obj";
        holds.pointFiles += suffix == "." + std::string(PointFileSuffix);
    }
    return holds;
}

}  // namespace app::jobs
