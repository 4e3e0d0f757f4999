/*
 * Keeps the cap, the bytes in the module's blocks and the bytes held ahead, and decides whether
 * more may be held ahead. The memory service reports its total through SetHeldByModule, and
 * TakeAhead adds that total to what is already ahead before it grants anything. The starting cap
 * comes from DefaultCap, which halves the lower of physical memory and the strictest control group
 * limit. The three numbers are atomics, since work ahead may run on other threads.
 */
#include "app/services/memory_cap.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace app::memory {
namespace {

std::atomic<std::size_t> cap = DefaultCap();
std::atomic<std::size_t> heldByModule = 0;
std::atomic<std::size_t> heldAhead = 0;
std::function<void()> aheadRelease;

// A limit file's number; "max" and anything unreadable are no limit.
std::optional<std::size_t> ReadLimit(const std::string& file) {
    std::ifstream stream(file);
    std::string text;
    if (!stream || !std::getline(stream, text)) return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for size_t also ends up here as no limit. Text after the digits is
    // ignored.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The group's folder and each above it, up to the hierarchy's root, in root's tree.
std::vector<std::string> GroupAndAncestors(const std::string& root, std::string group) {
    std::vector<std::string> folders;
    while (!group.empty() && group.back() == '/') group.pop_back();
    for (;;) {
        folders.push_back(root + group);
        if (group.empty()) break;
        // With root "/r" and group "/a/b" the list is "/r/a/b", "/r/a", "/r": the last cut leaves
        // an empty group, which ends the loop. A name without a slash is cut whole, so it ends
        // too.
        group.erase(group.rfind('/') == std::string::npos ? 0 : group.rfind('/'));
    }
    return folders;
}

}  // namespace

void SetCap(std::size_t bytes) { cap = bytes; }

std::size_t Cap() { return cap; }

void SetHeldByModule(std::size_t bytes) { heldByModule.store(bytes, std::memory_order_relaxed); }

std::size_t HeldByModule() { return heldByModule.load(std::memory_order_relaxed); }

bool TakeAhead(std::size_t bytes) {
    std::size_t held = heldAhead.load();
    for (;;) {
        const std::size_t used = held + HeldByModule();
        // Compared by subtraction so that a huge request cannot wrap around; the first test keeps
        // Cap() - used from going below zero. With a cap of 100, 60 in blocks and 30 ahead, 10
        // more are granted and 11 refused.
        if (used > Cap() || bytes > Cap() - used) return false;
        // On failure held is reloaded with the current value, so the next round checks the cap
        // again before it adds.
        if (heldAhead.compare_exchange_weak(held, held + bytes)) return true;
    }
}

void GiveBackAhead(std::size_t bytes) { heldAhead -= bytes; }

std::size_t HeldAhead() { return heldAhead; }

void SetAheadRelease(std::function<void()> release) { aheadRelease = std::move(release); }

void ReleaseAhead() {
    if (aheadRelease) aheadRelease();
}

std::optional<std::size_t> CgroupMemoryLimit(const std::string& cgroupFile, const std::string& root) {
    std::ifstream stream(cgroupFile);
    std::optional<std::size_t> lowest;
    const auto take = [&](const std::string& file) {
        // A process is bound by the limits of all its groups at once, so the lowest wins; value_or
        // lets the first one found stand for itself.
        if (const std::optional<std::size_t> limit = ReadLimit(file))
            lowest = std::min(lowest.value_or(*limit), *limit);
    };
    // Lines "ID:CONTROLLERS:PATH"; version 2 has the one line "0::PATH".
    for (std::string line; std::getline(stream, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (controllers.empty()) {
            for (const std::string& folder : GroupAndAncestors(root, group)) take(folder + "/memory.max");
            continue;
        }
        std::stringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');)
            if (name == "memory")
                for (const std::string& folder : GroupAndAncestors(root + "/memory", group))
                    take(folder + "/memory.limit_in_bytes");
    }
    return lowest;
}

std::size_t DefaultCap() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::size_t machine = std::size_t{1} << 31;  // unknown machine: half of 2 GiB
    if (pages > 0 && pageSize > 0)
        machine = static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
    // With 16 GiB in the machine and a 4 GiB group limit the cap is 2 GiB. A group limit above
    // physical memory changes nothing.
    const std::size_t limit = std::min(machine, CgroupMemoryLimit().value_or(machine));
    return limit / 2;
}

}  // namespace app::memory
