/*
 * Passes the request to the host, which edits inOut through its handle.
 */
#include "host/chooser.h"

namespace host {

bool SelectFile(Path& inOut, int32_t fileType, int32_t mode, const Text* title) {
    return Interface().SelectFile(inOut.Handle(), fileType, mode, title ? title->Handle() : nullptr) != 0;
}

}  // namespace host
