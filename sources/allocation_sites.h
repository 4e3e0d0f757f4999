// Every fixed allocation site of the module: the source tag and line the host accounts each block
// under. The plug-in objects' sites, then the module's own.
#pragma once

#include <cstdint>

namespace ept {

struct AllocationSite {
    const char* sourceFile;
    int32_t line;
};

inline constexpr AllocationSite ExportCommandSite{"exporter.cpp", 90};
inline constexpr AllocationSite ConverterCommandSite{"konverter.cpp", 195};
inline constexpr AllocationSite AnimatorKeySite{"animator.cpp", 24};
inline constexpr AllocationSite AnimatorSequenceSite{"animator.cpp", 35};
inline constexpr AllocationSite AnimatorTrackSite{"animator.cpp", 44};
inline constexpr AllocationSite TrackFillerCommandSite{"trackfiller.cpp", 174};

// The remembered folder of the module's resources.
inline constexpr AllocationSite ResourceFolderSite{"host_resource.cpp", 59};

}  // namespace ept
