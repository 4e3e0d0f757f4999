#include "app/files/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace app {
namespace {

constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : Interrupts) sigaddset(&set, signal);
    return set;
}

// What the handler undoes, in C strings in an array that only changes under the list's lock.
struct Undo {
    UndoId id;
    char* path;  // removed, or the rename's new name
    char* from;  // null for a removal; else the name path is renamed back to
};
struct UndoList {
    Undo* entries = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
    UndoId last = 0;
};
UndoList undo;

// Taken by an InterruptSafe, whose thread takes no interrupt meanwhile, and by the handler, which
// waits for it in whichever thread it runs: a lock-free flag is all a handler may wait on.
std::atomic<bool> listLocked{false};
thread_local int safeDepth = 0;
thread_local sigset_t safePreviousMask;

void TakeListLock() {
    while (listLocked.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}

void UndoAndReraise(int signal) {
    // Never let go: the process ends below, and nothing may start another write meanwhile.
    while (listLocked.exchange(true, std::memory_order_acquire)) sched_yield();
    for (std::size_t i = undo.count; i-- > 0;) {
        const Undo& entry = undo.entries[i];
        if (entry.from)
            ::renameat2(AT_FDCWD, entry.path, AT_FDCWD, entry.from, RENAME_NOREPLACE);
        else
            ::unlink(entry.path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallHandlers() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    for (int signal : Interrupts) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = UndoAndReraise;
        action.sa_mask = InterruptSet();
        ::sigaction(signal, &action, nullptr);
    }
}

UndoId Add(const std::string& path, const std::string* from) {
    // Memory is taken and given back outside the lock: a handler waiting on it may have cut into
    // the allocator in its own thread.
    char* pathCopy = ::strdup(path.c_str());
    char* fromCopy = from ? ::strdup(from->c_str()) : nullptr;
    Undo* spare = nullptr;
    std::size_t spareCapacity = 0;
    Undo* old = nullptr;
    UndoId id = 0;
    while (pathCopy && (fromCopy || !from)) {
        std::size_t wanted = 0;
        {
            InterruptSafe safe;
            if (undo.count == undo.capacity && spare && spareCapacity > undo.count) {
                if (undo.count > 0) std::memcpy(spare, undo.entries, undo.count * sizeof(Undo));
                old = undo.entries;
                undo.entries = spare;
                undo.capacity = spareCapacity;
                spare = nullptr;
            }
            if (undo.count < undo.capacity) {
                id = ++undo.last;
                undo.entries[undo.count++] = {id, pathCopy, fromCopy};
                pathCopy = fromCopy = nullptr;
                break;
            }
            wanted = undo.capacity == 0 ? 16 : undo.capacity * 2;
        }
        std::free(spare);
        spare = static_cast<Undo*>(std::malloc(wanted * sizeof(Undo)));
        spareCapacity = wanted;
        if (!spare) break;
    }
    std::free(old);
    std::free(spare);
    std::free(pathCopy);
    std::free(fromCopy);
    return id;
}

}  // namespace

void BeginHostThread() {
    const sigset_t set = InterruptSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

InterruptSafe::InterruptSafe() {
    if (safeDepth++ > 0) return;
    // Before anything is made that an interrupt elsewhere would have to undo.
    InstallHandlers();
    const sigset_t set = InterruptSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &safePreviousMask);
    TakeListLock();
}

InterruptSafe::~InterruptSafe() {
    if (--safeDepth > 0) return;
    listLocked.store(false, std::memory_order_release);
    ::pthread_sigmask(SIG_SETMASK, &safePreviousMask, nullptr);
}

UndoId RemoveOnInterrupt(const std::string& path) { return Add(path, nullptr); }

UndoId RenameBackOnInterrupt(const std::string& from, const std::string& to) { return Add(to, &from); }

void ForgetOnInterrupt(UndoId id) {
    if (id == 0) return;
    char* path = nullptr;
    char* from = nullptr;
    {
        InterruptSafe safe;
        // From the end, where the entries still open mostly are.
        for (std::size_t i = undo.count; i-- > 0;) {
            if (undo.entries[i].id != id) continue;
            path = undo.entries[i].path;
            from = undo.entries[i].from;
            // Kept in order: renames are taken back last first.
            std::memmove(undo.entries + i, undo.entries + i + 1, (undo.count - i - 1) * sizeof(Undo));
            --undo.count;
            break;
        }
    }
    std::free(path);
    std::free(from);
}

}  // namespace app
