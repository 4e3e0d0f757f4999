#include "app/files/command_inputs.h"

#include <sys/stat.h>

namespace app {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status;
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

void CommandInputs::Add(const std::string& path, const std::string& role) {
    if (const std::optional<FileIdentity> identity = IdentityOf(path))
        inputs_.emplace(*identity, Input{path, role});
}

const CommandInputs::Input* CommandInputs::WrittenBy(const std::string& target) const {
    const std::optional<FileIdentity> identity = IdentityOf(target);
    if (!identity) return nullptr;
    const auto found = inputs_.find(*identity);
    return found == inputs_.end() ? nullptr : &found->second;
}

}  // namespace app
