/*
 * Keeps a command's output off its inputs. Add files each input under its device and inode,
 * WrittenBy looks an output up by the same key, and AllowWrite turns a match into a problem.
 * Inputs have to be added before the writes they are to stop.
 */
#include "app/files/command_inputs.h"

#include <sys/stat.h>

#include "app/files/shown_name.h"

namespace app {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status;
    // stat stops at the first NUL, so "a\0b" would otherwise be taken for the file "a".
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool CommandInputs::Add(const std::string& path, InputRole role) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    // emplace leaves an entry already there as it is, also when the second path is another link to
    // the same file.
    if (identity) inputs_.emplace(*identity, Input{path, role});
    return identity.has_value();
}

const CommandInputs::Input* CommandInputs::WrittenBy(const std::string& target) const {
    const std::optional<FileIdentity> identity = IdentityOf(target);
    // A target that does not exist yet has no identity and so cannot be an input.
    if (!identity) return nullptr;
    const auto found = inputs_.find(*identity);
    // The pointer stays good while further inputs are added, as a map does not move its entries.
    return found == inputs_.end() ? nullptr : &found->second;
}

std::string CommandInputs::Refusal(const std::string& input, InputRole role) {
    std::string what = "one of its inputs";
    switch (role) {
        case InputRole::Scene: what = "the scene"; break;
        case InputRole::TrackPointFile: what = "a point file of the scene's tracks"; break;
        case InputRole::CachePointFile: what = "a point file of the cache folder"; break;
        case InputRole::SourceFile: what = "a file it converts"; break;
    }
    return "is " + ShownName(input) + ", " + what +
           ", which the command reads; nothing written (write elsewhere)";
}

bool CommandInputs::AllowWrite(const std::string& target, Problems& problems) const {
    const Input* input = WrittenBy(target);
    if (!input) return true;
    // The role travels as a number among the problem's figures, so its reader has to turn it back
    // into an InputRole.
    problems.Add(Problem(ProblemKind::OutputIsInput, Weight::Failure, target)
                     .With(Name::Input, input->path)
                     .With(Figure::Role, static_cast<double>(input->role)));
    return false;
}

}  // namespace app
