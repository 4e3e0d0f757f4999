// Files that replace their targets together or not at all, for a job whose files only make sense
// as one set (the frames of one series): each is written whole under its temporary and sealed,
// then the commit puts them all in place and removes the files the set drops. A failure before or
// during the commit leaves every target, and every file to drop, as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/files/replacing_writer.h"

namespace app {

class ReplacingSet {
public:
    ReplacingSet() = default;
    ~ReplacingSet();  // a set never committed is dropped: its temporaries removed, nothing replaced
    ReplacingSet(const ReplacingSet&) = delete;
    ReplacingSet& operator=(const ReplacingSet&) = delete;

    // The writer of the set's next file, opened on target as ReplacingWriter::Open opens it; the
    // caller writes into it and seals it before the next one, so that few files are open at once.
    // A target written in place (a device, a file with other names) is changed at once, as every
    // writer of the host changes it, and a failed commit does not undo it.
    ReplacingWriter& Add(const std::string& target);
    // A file that the commit removes with the others (an earlier file the set no longer holds).
    void Drop(const std::string& file);

    // Puts every file in place and removes the dropped ones, all or none; an interrupt waits until
    // it is done. False, with "<file>: <reason>" in Error() and nothing changed, when a file
    // was not sealed or a step fails.
    bool Commit();
    const std::string& Error() const { return error_; }

private:
    std::vector<std::unique_ptr<ReplacingWriter>> writers_;
    std::vector<std::string> targets_;  // as given to Add
    std::vector<std::string> dropped_;
    std::string error_;
};

}  // namespace app
