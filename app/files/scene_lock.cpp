/*
 * Makes one process at a time the holder of a scene, by an exclusive flock on a lock file next to
 * it. Acquire polls until it has the lock or its patience is spent, checks that the file it locked
 * still stands at the path, then writes its process id there, which HolderOf reads back for the
 * message of a process that gave up waiting. Release, also run by the destructor and at the start
 * of Acquire, undoes this; fd_ is -1 while nothing is held.
 */
#include "app/files/scene_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/files/faults.h"
#include "app/files/interrupts.h"

namespace app {
namespace {

std::string HolderOf(const std::string& lockPath) {
    char text[32] = {};
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return {};
    std::string pid(text, static_cast<std::size_t>(got));
    // Keeps the leading digits: "4312\n" gives "4312", and text that starts with anything else
    // gives an empty string, which leaves the process out of the message.
    return pid.substr(0, pid.find_first_not_of("0123456789"));
}

}  // namespace

std::string SceneLockPath(const std::string& scene) {
    // "shots/a.ept" becomes "shots/.a.ept.ept-lock"; without a slash the whole name is the last
    // part, so "a.ept" becomes ".a.ept.ept-lock".
    const std::size_t slash = scene.rfind('/');
    const std::size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    return scene.substr(0, lastStart) + "." + scene.substr(lastStart) + ".ept-lock";
}

SceneLock::~SceneLock() { Release(); }

bool SceneLock::Acquire(const std::string& scene, std::string& error, std::chrono::milliseconds patience) {
    Release();
    const std::string lockPath = SceneLockPath(scene);
    if (const int refusal = faults::WriteRefusal(lockPath)) {
        error = scene + ": cannot make its lock file " + lockPath + ": " + std::strerror(refusal);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int fd;
        bool held = false;
        int failure = 0;
        {
            // The lock file made and taken, and on the interrupts' list, as one step: an interrupt
            // leaves no lock file behind, and never removes another holder's.
            InterruptSafe safe;
            fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                error = scene + ": cannot make its lock file " + lockPath + ": " + std::strerror(errno);
                return false;
            }
            held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            // Kept at once, as the calls that follow, close among them, may change errno.
            if (!held) failure = errno;
            // The last holder removes the file as it lets go; a lock taken on the removed file
            // guards nothing, so it is taken again on the file that now stands there.
            struct stat taken, standing;
            // Say a waiter opened the file just before its holder unlinked and closed it: the
            // waiter's flock succeeds, but on a file without a name. Then stat fails or finds
            // another inode, and the loop starts over.
            if (held && ::fstat(fd, &taken) == 0 && ::stat(lockPath.c_str(), &standing) == 0 &&
                taken.st_dev == standing.st_dev && taken.st_ino == standing.st_ino) {
                removedOnInterrupt_ = RemoveOnInterrupt(lockPath);
                const std::string pid = std::to_string(::getpid()) + "\n";
                if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
                    // Only the message of a waiting process reads it.
                }
                lockPath_ = lockPath;
                fd_ = fd;
                return true;
            }
        }
        if (held) {
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (failure != EWOULDBLOCK && failure != EINTR) {
            error = scene + ": cannot lock " + lockPath + ": " + std::strerror(failure);
            return false;
        }
        // Looked at after the attempt, so a patience of zero still tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            const std::string holder = HolderOf(lockPath);
            error = scene + ": another ept" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                    " is changing it and still holds " + lockPath + "; nothing saved";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SceneLock::Release() {
    if (fd_ < 0) return;
    {
        // Unlinked while the lock is still held: closed first, another process could lock this
        // very file and then lose its name to the unlink.
        InterruptSafe safe;
        ::unlink(lockPath_.c_str());
        ForgetOnInterrupt(removedOnInterrupt_);
        removedOnInterrupt_ = 0;
    }
    ::close(fd_);
    fd_ = -1;
    lockPath_.clear();
}

}  // namespace app
