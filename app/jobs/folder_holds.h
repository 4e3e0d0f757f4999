// What a folder given for one kind of file holds, so that a folder of the other kind gets a hint.
#pragma once

#include <cstddef>
#include <string>

namespace app::jobs {

struct FolderHolds {
    bool folder = false;         // false also when it cannot be listed
    std::size_t objFiles = 0;    // suffix "obj", exactly
    std::size_t pointFiles = 0;  // suffix "ept", exactly
};
FolderHolds WhatFolderHolds(const std::string& path);

}  // namespace app::jobs
