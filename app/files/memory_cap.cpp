/*
 * Keeps one process-wide byte limit, which starts at half the physical memory until SetCap
 * replaces it.
 */
#include "app/files/memory_cap.h"

#include <unistd.h>

namespace app::memory {
namespace {
std::size_t cap = DefaultCap();
}  // namespace

void SetCap(std::size_t bytes) { cap = bytes; }

std::size_t Cap() { return cap; }

std::size_t DefaultCap() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::size_t{1} << 30;  // unknown machine: 1 GiB
    // Halved before multiplying, rounding down to whole pages: 5 pages of 4096 bytes give 8192.
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

}  // namespace app::memory
