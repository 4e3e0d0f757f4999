// What a command reads, kept so that nothing it writes lands on it. A file is known by itself, its
// device and inode with links followed, not by its name: a symbolic link, a hard link or ".." in
// an output's path reaches the same file, and a name compared as text would miss it.
#pragma once

#include <sys/types.h>

#include <compare>
#include <map>
#include <optional>
#include <string>

#include "app/problems/problem.h"

namespace app {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The file path reaches, links followed; none when it reaches nothing (or cannot, holding a NUL).
std::optional<FileIdentity> IdentityOf(const std::string& path);

class CommandInputs {
public:
    struct Input {
        std::string path;  // as the command named it
        InputRole role;
    };

    // A file the command reads; false when path reaches none, which is nobody's output's concern.
    // A file added twice keeps its first name and role.
    bool Add(const std::string& path, InputRole role);

    // The input that writing target would replace or write into; null when it would be none.
    const Input* WrittenBy(const std::string& target) const;

    // Whether target may be written; else false after its problem (OutputIsInput).
    bool AllowWrite(const std::string& target, Problems& problems) const;

    bool Empty() const { return inputs_.empty(); }

    // The end of the line that refuses to write over input: "is <input>, the scene, which the
    // command reads; nothing written (write elsewhere)".
    static std::string Refusal(const std::string& input, InputRole role);

private:
    std::map<FileIdentity, Input> inputs_;
};

}  // namespace app
