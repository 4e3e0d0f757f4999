// A file's stamp as the module's table gives it: what stat tells of the file, without reading it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "host/host_api.h"

namespace app {

inline EptFileStamp StampOf(const struct stat& status) {
    return EptFileStamp{
        static_cast<uint64_t>(status.st_dev),         static_cast<uint64_t>(status.st_ino),
        static_cast<int64_t>(status.st_size),         static_cast<int64_t>(status.st_mtim.tv_sec),
        static_cast<int64_t>(status.st_mtim.tv_nsec), static_cast<int64_t>(status.st_ctim.tv_sec),
        static_cast<int64_t>(status.st_ctim.tv_nsec)};
}

}  // namespace app
