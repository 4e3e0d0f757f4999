#include "app/files/target_folder.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/files/faults.h"
#include "app/files/open_file.h"
#include "app/files/shown_name.h"

namespace app {

bool MakeTargetFolder(const std::string& folder, std::ostream& err) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    if (std::filesystem::exists(folder, error)) {
        err << "ept: " << ShownName(folder) << ": is not a folder\n";
        return false;
    }
    if (const int refusal = faults::WriteRefusal(folder)) {
        err << "ept: " << ShownName(folder) << ": cannot make the folder: " << std::strerror(refusal) << "\n";
        return false;
    }
    if (!std::filesystem::create_directories(folder, error) && error) {
        err << "ept: " << ShownName(folder) << ": cannot make the folder: " << SystemReason(error.value())
            << "\n";
        return false;
    }
    return true;
}

}  // namespace app
