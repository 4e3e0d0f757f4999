// What a command reads, kept so that nothing it writes lands on it. A file is known by itself, its
// device and inode with links followed, not by its name: a symbolic link, a hard link or ".." in
// an output's path reaches the same file, and a name compared as text would miss it.
#pragma once

#include <sys/types.h>

#include <compare>
#include <map>
#include <optional>
#include <string>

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
        std::string role;  // what it is to the command: "the scene", "a point file of the track"
    };

    // A file the command reads. One that is not there is nobody's output's concern; a file added
    // twice keeps its first name and role.
    void Add(const std::string& path, const std::string& role);

    // The input that writing target would replace or write into; null when it would be none.
    const Input* WrittenBy(const std::string& target) const;

    bool Empty() const { return inputs_.empty(); }

private:
    std::map<FileIdentity, Input> inputs_;
};

}  // namespace app
