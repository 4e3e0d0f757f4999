// A scene file held by one command from its load to its save, so that two commands that change one
// scene at once do not each save their own change over the other's: the second waits for the first.
// The lock is an advisory lock on a hidden file beside the scene (".NAME.ept-lock"), removed by
// whoever releases it last, or by an interrupt that ends its holder.
#pragma once

#include <chrono>
#include <string>

#include "app/files/interrupts.h"

namespace app {

class SceneLock {
public:
    SceneLock() = default;
    ~SceneLock();  // releases the lock
    SceneLock(const SceneLock&) = delete;
    SceneLock& operator=(const SceneLock&) = delete;

    // Takes the lock of the scene file `scene` (there yet or not), waiting up to `patience` for another.
    // False, with "<scene>: <reason>" in error, when the lock file cannot be made or the wait ran out.
    bool Acquire(const std::string& scene, std::string& error,
                 std::chrono::milliseconds patience = std::chrono::seconds(60));
    void Release();

private:
    std::string lockPath_;
    int fd_ = -1;
    UndoId removedOnInterrupt_ = 0;
};

// The lock file's name for a scene file: ".NAME.ept-lock" in its folder.
std::string SceneLockPath(const std::string& scene);

}  // namespace app
