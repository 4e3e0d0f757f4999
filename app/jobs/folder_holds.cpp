/*
 * Counts a folder's direct entries by the suffix of their names, without opening them; a path that
 * is no folder gives zeros, and a listing error ends the count with what it has.
 */
#include "app/jobs/folder_holds.h"

#include <filesystem>
#include <system_error>

#include "app/formats/filler_rules.h"

namespace app::jobs {

FolderHolds WhatFolderHolds(const std::string& path) {
    FolderHolds holds;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return holds;
    holds.folder = true;
    for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A name in which SuffixDot finds no dot is not counted, whatever SuffixOf gives for it.
        holds.objFiles +=
            filler_rules::SuffixDot(name) != std::string::npos && filler_rules::SuffixOf(name) == "obj";
        holds.pointFiles += filler_rules::TakesFile(name);
    }
    return holds;
}

}  // namespace app::jobs
