// ExportCommand: writes the points of the active mesh object to a point file the user names, or
// those of every direct mesh child of an active grouping object into a folder the user picks.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "sources/command_base.h"

namespace ept {

inline constexpr int32_t ExportCommandId = 1002488;

class ExportCommand : public CommandBase {
public:
    // Answers 1 on every path, whether anything was written or not.
    int32_t Run(EptDocument* document) override;
    // Enabled while the document's active object is a mesh or a grouping object.
    int32_t QueryState(EptDocument* document) override;
};

}  // namespace ept
