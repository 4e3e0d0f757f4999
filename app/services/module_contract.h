// What the host knows of the point-cache module beyond the interface table: the ids it registers
// under, its parameters, its converter dialog's controls and the suffix of its point files.
// Object types, node messages and module messages are the ABI's own (host/host_api.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

// Plug-in ids of the module's registrations.
inline constexpr int32_t ExportCommandId = 1002488;
inline constexpr int32_t PointCacheId = 1002489;        // the key, sequence and track types share it
inline constexpr int32_t ConverterCommandId = 1002490;  // its dialog opens under the same id
inline constexpr int32_t TrackFillerCommandId = 1002494;

// Parameters of point-cache keys and sequences.
inline constexpr int32_t PathParameter = 1000;    // key: a point file's name; sequence: its folder
inline constexpr int32_t BrowseParameter = 1001;  // its button lets the user pick the point file

// Controls of the converter's dialog.
inline constexpr int32_t ConverterSourceField = 10016;
inline constexpr int32_t ConverterTargetField = 10017;
inline constexpr int32_t ConverterRunButton = 1;

// The suffix of point files, compared exactly: the module knows a point file by it alone.
inline constexpr std::string_view PointFileSuffix = "ept";

}  // namespace app
