// The memory service the module draws every block from: each block tagged "<source file>:<line>",
// counted, and held under a cap, with failures on demand for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/files/memory_cap.h"

namespace app::memory {

// What the module still owes back: blocks not freed, plus live text and path handles, binary-file
// objects and folder listings, each of which counts as one block.
std::size_t OutstandingBlocks();
std::size_t OutstandingBytes();  // of memory blocks alone

// One line per tag, "<tag>: <blocks> blocks, <bytes> bytes", sorted by tag, then one line per kind
// of live handle ("text handles: 2"); empty when nothing is outstanding.
std::string LeakReport();

struct TagCount {
    std::string tag;
    std::size_t blocks;
    std::size_t bytes;
    bool operator==(const TagCount&) const = default;
};
// The outstanding blocks by tag, sorted by tag; tags without blocks are left out.
std::vector<TagCount> OutstandingByTag();

// Requests above the cap (app/files/memory_cap.h), or that would take the outstanding bytes past
// it, are refused with null.

// Chosen failures. FailNthRequest(1) refuses the very next request, n the n-th from now; once only.
// 0 or less disarms it. FailRequestsTagged refuses every request whose tag starts with prefix until
// ClearFailures; an empty prefix disarms it.
void FailNthRequest(int n);
void FailRequestsTagged(std::string prefix);
void ClearFailures();

std::uint64_t RequestCount();  // every AllocateMemory call, refused ones included
std::uint64_t RefusedCount();
std::uint64_t UnknownFrees();  // FreeMemory of a block this service never gave out, or gave back

}  // namespace app::memory
