#include "app/files/replacing_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/files/faults.h"
#include "app/files/interrupts.h"
#include "app/files/open_file.h"
#include "app/files/partial_files.h"
#include "app/files/shown_name.h"

namespace app {
namespace {

// A second name for a file, hidden as a temporary is, that gives its contents back if the commit
// must be undone; none where it cannot be made (a file written in place has no temporary's name).
struct Backup {
    WriteTarget plan;

    bool Make(const std::string& of) {
        if (PlanWrite(of, plan) != 0 || plan.partialPath.empty()) {
            plan = WriteTarget{};
            return true;
        }
        const int fd = CreatePartial(plan);
        if (fd < 0) {
            plan = WriteTarget{};
            return false;
        }
        ::close(fd);
        // The name is reserved and on the interrupts' list; the link takes its place.
        ::unlink(plan.partialPath.c_str());
        if (::link(of.c_str(), plan.partialPath.c_str()) != 0) {
            const int error = errno;
            EndPartial(plan);
            plan = WriteTarget{};
            errno = error;
            return false;
        }
        return true;
    }
    // The file as it was before the commit; one without a backup was new and goes again.
    void Restore(const std::string& of, bool existed) {
        if (!plan.partialPath.empty()) {
            const std::string& copy = plan.partialPath;
            ::rename(copy.c_str(), of.c_str());
            // Onto another name of the same file a rename does nothing: the file was never replaced.
            struct stat kept, there;
            if (::stat(copy.c_str(), &kept) == 0 && ::stat(of.c_str(), &there) == 0 &&
                kept.st_ino == there.st_ino && kept.st_dev == there.st_dev)
                ::unlink(copy.c_str());
            EndPartial(plan);
            plan = WriteTarget{};
        } else if (!existed) {
            ::unlink(of.c_str());
        }
    }
    void Forget() {
        if (plan.partialPath.empty()) return;
        ::unlink(plan.partialPath.c_str());
        EndPartial(plan);
        plan = WriteTarget{};
    }
};

bool Exists(const std::string& file) { return ::access(file.c_str(), F_OK) == 0 || errno != ENOENT; }

}  // namespace

ReplacingSet::~ReplacingSet() = default;

ReplacingWriter& ReplacingSet::Add(const std::string& target) {
    writers_.push_back(std::make_unique<ReplacingWriter>());
    targets_.push_back(target);
    writers_.back()->Open(target);
    return *writers_.back();
}

void ReplacingSet::Drop(const std::string& file) { dropped_.push_back(file); }

bool ReplacingSet::Commit() {
    error_.clear();
    for (const auto& writer : writers_) {
        if (writer->Sealed()) continue;
        error_ = ShownName(targets_[&writer - writers_.data()]) + ": " +
                 (writer->Error().empty() ? "was not written whole" : writer->Error());
        return false;
    }
    // Done in one go: an interrupt between two renames would leave a set that is neither old nor new.
    InterruptSafe whole;
    std::vector<Backup> targets(writers_.size()), drops(dropped_.size());
    std::vector<std::string> paths;
    std::vector<bool> existed;
    for (std::size_t i = 0; i < writers_.size(); ++i) {
        paths.push_back(writers_[i]->Target().empty() ? targets_[i] : writers_[i]->Target());
        existed.push_back(Exists(paths.back()));
    }
    const auto forgetAll = [&] {
        for (Backup& backup : targets) backup.Forget();
        for (Backup& backup : drops) backup.Forget();
    };
    for (std::size_t i = 0; i < writers_.size(); ++i) {
        if (existed[i] && !targets[i].Make(paths[i])) {
            error_ = ShownName(paths[i]) + ": cannot keep it while it is replaced: " + SystemReason(errno);
            forgetAll();
            return false;
        }
    }
    for (std::size_t i = 0; i < dropped_.size(); ++i) {
        if (!drops[i].Make(dropped_[i])) {
            error_ = ShownName(dropped_[i]) + ": cannot keep it while it is removed: " + SystemReason(errno);
            forgetAll();
            return false;
        }
    }
    std::size_t placed = 0, removed = 0;
    for (; placed < writers_.size(); ++placed) {
        if (writers_[placed]->Commit()) continue;
        error_ = ShownName(paths[placed]) + ": " + writers_[placed]->Error();
        break;
    }
    while (error_.empty() && removed < dropped_.size()) {
        int refusal = faults::RenameRefusal(dropped_[removed]);
        if (refusal == 0 && ::unlink(dropped_[removed].c_str()) != 0 && errno != ENOENT) refusal = errno;
        if (refusal != 0)
            error_ = ShownName(dropped_[removed]) + ": cannot remove it: " + SystemReason(refusal);
        else
            ++removed;
    }
    if (!error_.empty()) {
        for (std::size_t i = 0; i < removed; ++i) drops[i].Restore(dropped_[i], true);
        for (std::size_t i = 0; i < placed; ++i) targets[i].Restore(paths[i], existed[i]);
        forgetAll();
        return false;
    }
    forgetAll();
    return true;
}

}  // namespace app
