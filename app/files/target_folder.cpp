/*
 * Makes sure a folder exists, parents included, and turns each way this can fail into one problem
 * for the caller's list.
 */
#include "app/files/target_folder.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/files/faults.h"
#include "app/files/open_file.h"

namespace app {

bool MakeTargetFolder(const std::string& folder, Problems& problems) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    if (std::filesystem::exists(folder, error)) {
        problems.Add({ProblemKind::NotAFolder, Weight::Failure, folder});
        return false;
    }
    std::string reason;
    // The faults are asked before the disk is touched. A create_directories that made nothing yet
    // reports no error counts as success.
    if (const int refusal = faults::WriteRefusal(folder))
        reason = std::strerror(refusal);
    else if (!std::filesystem::create_directories(folder, error) && error)
        reason = SystemReason(error.value());
    else
        return true;
    problems.Add(Problem(ProblemKind::CannotMakeFolder, Weight::Failure, folder).Because(reason));
    return false;
}

}  // namespace app
