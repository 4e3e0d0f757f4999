/*
 * Keeps a writer's first failure; a non-empty error_ is what marks it failed.
 */
#include "app/formats/frame_writer.h"

#include "app/files/shown_name.h"

namespace app {

bool FrameWriter::Fail(std::string_view file, std::string_view reason) {
    if (error_.empty()) error_ = ShownName(file) + ": " + std::string(reason);
    return false;
}

}  // namespace app
