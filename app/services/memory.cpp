#include "app/services/memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "app/services/binary_files.h"
#include "app/services/folders.h"
#include "app/services/guarded.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app::memory {
namespace {

struct Counts {
    std::size_t blocks = 0;
    std::size_t bytes = 0;
};

struct Block {
    std::size_t size;
    Counts* counts;  // null for a block given out before the last reset: freed, but not counted
};

struct State {
    std::map<std::string, Counts> tags;  // nodes stay put, so blocks point into it
    std::unordered_map<void*, Block> blocks;
    std::size_t outstandingBytes = 0;
    std::uint64_t requests = 0;
    std::uint64_t refused = 0;
    std::uint64_t unknownFrees = 0;
    int failCountdown = 0;
    std::string failPrefix;
};

State& Current() {
    static State state;
    return state;
}

// Large blocks start on a cache line. The module reads point files into its blocks, and the kernel
// copies a file into memory several times slower when the memory lies a few bytes past the file's
// place in its page: glibc starts a large block 16 bytes into a page, and a point file's points start
// 4 bytes into theirs.
constexpr std::size_t LargeBlock = 64 * 1024;
constexpr std::size_t CacheLine = 64;

void* NewBlock(std::size_t size) {
    if (size < LargeBlock) return std::malloc(size == 0 ? 1 : size);
    return std::aligned_alloc(CacheLine, (size + CacheLine - 1) / CacheLine * CacheLine);
}

// A countdown of 3 refuses the third request from now and then rests at 0, while a prefix refuses
// each matching request until cleared.
bool ChosenToFail(State& state, const std::string& tag) {
    if (state.failCountdown > 0 && --state.failCountdown == 0) return true;
    return !state.failPrefix.empty() && tag.compare(0, state.failPrefix.size(), state.failPrefix) == 0;
}

void* AllocateMemory(std::size_t size, int32_t line, const char* sourceFile) {
    State& state = Current();
    ++state.requests;
    std::string tag = std::string(sourceFile ? sourceFile : "?") + ":" + std::to_string(line);
    const std::size_t room = Cap() - std::min(Cap(), state.outstandingBytes);
    // What is held ahead counts against the cap, but never refuses the module what fits without it.
    if (size <= room && size > room - std::min(room, HeldAhead())) ReleaseAhead();
    void* block = nullptr;
    if (!ChosenToFail(state, tag) && size <= room) block = NewBlock(size);
    if (!block) {
        ++state.refused;
        return nullptr;
    }
    Counts& counts = state.tags[std::move(tag)];
    ++counts.blocks;
    counts.bytes += size;
    state.outstandingBytes += size;
    SetHeldByModule(state.outstandingBytes);
    state.blocks.emplace(block, Block{size, &counts});
    return block;
}

void FreeMemory(void* pointer) {
    if (!pointer) return;
    State& state = Current();
    const auto found = state.blocks.find(pointer);
    if (found == state.blocks.end()) {
        // Freeing it would corrupt the heap or hide a double free: count it, say so, and keep going.
        ++state.unknownFrees;
        char line[96];
        std::snprintf(line, sizeof line, "module memory %p: freed, but not a block the module holds",
                      pointer);
        messages::Diagnose(line);
        return;
    }
    // A block from before the last reset skips the counts, which no longer include it, but is
    // still freed below.
    if (Counts* counts = found->second.counts) {
        --counts->blocks;
        counts->bytes -= found->second.size;
        state.outstandingBytes -= found->second.size;
        SetHeldByModule(state.outstandingBytes);
    }
    state.blocks.erase(found);
    std::free(pointer);
}

std::size_t LiveHandles() {
    return LiveTextHandles() + LivePathHandles() + LiveBinaryFiles() + LiveFolderLists();
}

}  // namespace

// Handles count as blocks here, though OutstandingBytes does not include them.
std::size_t OutstandingBlocks() {
    std::size_t blocks = LiveHandles();
    for (const auto& [tag, counts] : Current().tags) blocks += counts.blocks;
    return blocks;
}

std::size_t OutstandingBytes() { return Current().outstandingBytes; }

// Tags whose blocks were all freed stay in the map with zero counts and are skipped; the rest come
// in tag order.
std::vector<TagCount> OutstandingByTag() {
    std::vector<TagCount> outstanding;
    for (const auto& [tag, counts] : Current().tags) {
        if (counts.blocks) outstanding.push_back({tag, counts.blocks, counts.bytes});
    }
    return outstanding;
}

// A tag's line reads like "mesh.cpp:12: 2 blocks, 64 bytes"; kinds of handle with none live add
// nothing.
std::string LeakReport() {
    std::string report;
    for (const TagCount& entry : OutstandingByTag()) {
        report += entry.tag + ": " + std::to_string(entry.blocks) + " blocks, " +
                  std::to_string(entry.bytes) + " bytes\n";
    }
    const auto handles = [&report](const char* kind, std::size_t live) {
        if (live) report += std::string(kind) + ": " + std::to_string(live) + "\n";
    };
    handles("text handles", LiveTextHandles());
    handles("path handles", LivePathHandles());
    handles("binary files", LiveBinaryFiles());
    handles("folder lists", LiveFolderLists());
    return report;
}

// Counts from the next request on, so 1 refuses that one; 0 or less switches the countdown off.
void FailNthRequest(int n) { Current().failCountdown = n > 0 ? n : 0; }

// An empty prefix matches nothing and switches this off.
void FailRequestsTagged(std::string prefix) { Current().failPrefix = std::move(prefix); }

void ClearFailures() {
    Current().failCountdown = 0;
    Current().failPrefix.clear();
}

std::uint64_t RequestCount() { return Current().requests; }

std::uint64_t RefusedCount() { return Current().refused; }

std::uint64_t UnknownFrees() { return Current().unknownFrees; }

AheadBudget& AheadMemory() {
    struct HeldAhead final : AheadBudget {
        bool Take(std::size_t bytes) override { return TakeAhead(bytes); }
        void GiveBack(std::size_t bytes) override { GiveBackAhead(bytes); }
        void WhenNeeded(std::function<void()> release) override { SetAheadRelease(std::move(release)); }
    };
    static HeldAhead budget;
    return budget;
}

}  // namespace app::memory

namespace app {

void InstallMemory(EptHostInterface& table) {
    table.AllocateMemory = GuardedEntry<memory::AllocateMemory>;
    table.FreeMemory = GuardedEntry<memory::FreeMemory>;
}

void ResetMemory() {
    // Blocks of an earlier scenario stay valid (module state may still hold them) but leave the counts.
    memory::State& state = memory::Current();
    // Cleared before the state is replaced, because that destroys the tag nodes these pointers
    // lead to.
    for (auto& [pointer, block] : state.blocks) block.counts = nullptr;
    // The block map is carried across the reset so that FreeMemory still recognises older
    // pointers; tags, counters and planned failures start anew.
    std::unordered_map<void*, memory::Block> blocks = std::move(state.blocks);
    state = memory::State{};
    state.blocks = std::move(blocks);
    memory::SetHeldByModule(0);
    memory::SetCap(memory::DefaultCap());
    ForgetLiveHandles();
}

}  // namespace app
