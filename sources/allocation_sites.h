// Where the module's plug-in objects come from: the source tag and line the host accounts each
// object's block under.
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

}  // namespace ept
