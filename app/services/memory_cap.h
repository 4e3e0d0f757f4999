// How much memory the host lets the module's blocks, and what a reader of outside input takes for
// one file, add up to, so that a file announcing billions of points cannot take the machine down.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace app::memory {

// Requests above the cap, or that would take what is held past it, are refused.
void SetCap(std::size_t bytes);
std::size_t Cap();
// What the module's blocks hold now, as the host's memory service counts them.
void SetHeldByModule(std::size_t bytes);
std::size_t HeldByModule();

// Bytes the host holds for work done ahead of its turn (files read before they are asked for). They
// count against the cap together with the module's blocks, and are given up whenever the module asks
// for what only they keep from it: the module is refused exactly what it would be refused without them.
// May be called from any thread.
// Takes bytes when the module's blocks, what is held ahead and bytes fit within the cap.
bool TakeAhead(std::size_t bytes);
void GiveBackAhead(std::size_t bytes);
std::size_t HeldAhead();
// Who gives up what is held ahead when the module needs it (nothing: none to give); one at a time.
void SetAheadRelease(std::function<void()> release);
// Asks for all that is held ahead back; from the thread that serves the module.
void ReleaseAhead();

// Half of the machine's physical memory, or of the process's control group limit when lower.
std::size_t DefaultCap();

// The lowest memory limit of the control group cgroupFile names and the groups above it, under root.
// Both versions' layouts are read (memory.max, memory/.../memory.limit_in_bytes).
// None without a limit.
std::optional<std::size_t> CgroupMemoryLimit(const std::string& cgroupFile = "/proc/self/cgroup",
                                             const std::string& root = "/sys/fs/cgroup");

}  // namespace app::memory
