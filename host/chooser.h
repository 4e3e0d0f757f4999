// The host's file and folder choosers.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"
#include "host/text.h"

namespace host {

inline constexpr int32_t AnyFileType = 0;
inline constexpr int32_t ChooseFileToLoad = EPT_SELECT_LOAD;
inline constexpr int32_t ChooseFileToSave = EPT_SELECT_SAVE;  // proposes the name passed in
inline constexpr int32_t ChooseFolder = EPT_SELECT_FOLDER;

// Starts from inOut; true when the user confirms, the choice then in inOut. A cancel leaves inOut.
// title may be null: the host's own title.
bool SelectFile(Path& inOut, int32_t fileType, int32_t mode, const Text* title);

}  // namespace host
