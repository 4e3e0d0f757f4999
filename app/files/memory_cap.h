// How much memory the host lets the module's blocks, and what a reader of outside input takes for
// one file, add up to, so that a file announcing billions of points cannot take the machine down.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace app::memory {

// Requests above the cap, or that would take what is held past it, are refused.
void SetCap(std::size_t bytes);
std::size_t Cap();
// Half of the machine's physical memory, or of the process's control group limit when lower.
std::size_t DefaultCap();

// The lowest memory limit of the control group cgroupFile names and the groups above it, under root.
// Both versions' layouts are read (memory.max, memory/.../memory.limit_in_bytes).
// None without a limit.
std::optional<std::size_t> CgroupMemoryLimit(const std::string& cgroupFile = "/proc/self/cgroup",
                                             const std::string& root = "/sys/fs/cgroup");

}  // namespace app::memory
