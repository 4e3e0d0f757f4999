// The module's resources as the host loads them: every "*.res" file of a folder (see
// app/formats/resource_file.h), behind the handles the module holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/formats/resource_file.h"
#include "host/host_api.h"

// A loaded handle: the resource files of one folder.
struct EptResources_ : app::resources::ResourceSet {
    std::string folder;
};

namespace app::resources {

// The folder beside a module file that holds its resources: what LoadResources(module folder) reads.
inline constexpr const char* ResourceFolderName = "res";

// Loads every "*.res" file of the folder, in name order.
// Null when the folder is missing, holds no such file, or a file is unreadable or malformed.
// error, when given, then holds a one-line reason.
EptResources* Load(const std::string& folder, std::string* error = nullptr);
void Free(EptResources* resources);  // unknown or null: nothing

// Lookups on a live handle; null for an unknown handle or a missing entry.
const std::string* FindString(EptResources* resources, int32_t id);
const DialogLayout* FindDialog(EptResources* resources, int32_t id);
const Description* FindDescription(EptResources* resources, std::string_view name);

// Handles loaded and not freed yet; any left when the module ends is a leak.
std::size_t LiveHandles();
std::string LeakReport();  // one line per live handle, naming its folder; empty when none

}  // namespace app::resources
