// The memory service the module draws every block from: each block tagged "<source file>:<line>",
// counted, and held under a cap, with failures on demand for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/scene/ahead_budget.h"
#include "app/services/memory_cap.h"

namespace app::memory {

// Blocks the module has not freed back, each live text, path, binary-file or folder-list handle as one.
std::size_t OutstandingBlocks();
std::size_t OutstandingBytes();  // of memory blocks alone

// One line per tag, "<tag>: <blocks> blocks, <bytes> bytes", then one per kind of live handle.
// Empty when nothing is outstanding.
std::string LeakReport();

struct TagCount {
    std::string tag;
    std::size_t blocks;
    std::size_t bytes;
    bool operator==(const TagCount&) const = default;
};
// The outstanding blocks by tag, sorted by tag; tags without blocks are left out.
std::vector<TagCount> OutstandingByTag();

// A request that would take the outstanding bytes past the cap (app/services/memory_cap.h) gets null.

// Refuses the n-th request from now (1: the very next) once; 0 or less disarms it.
void FailNthRequest(int n);
// Refuses every request whose tag starts with prefix, until ClearFailures; "" disarms it.
void FailRequestsTagged(std::string prefix);
void ClearFailures();

std::uint64_t RequestCount();  // every AllocateMemory call, refused ones included
std::uint64_t RefusedCount();
std::uint64_t UnknownFrees();  // FreeMemory of a block this service never gave out, or gave back

// What is held ahead of its turn (TakeAhead, GiveBackAhead, SetAheadRelease), as a read-ahead's budget.
AheadBudget& AheadMemory();

}  // namespace app::memory
