// How much memory the host lets the module's blocks, and what a reader of outside input takes for
// one file, add up to, so that a file announcing billions of points cannot take the machine down.
#pragma once

#include <cstddef>

namespace app::memory {

// Requests above the cap, or that would take what is held past it, are refused.
void SetCap(std::size_t bytes);
std::size_t Cap();
std::size_t DefaultCap();  // half of the machine's physical memory

}  // namespace app::memory
