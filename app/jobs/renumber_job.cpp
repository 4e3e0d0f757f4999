#include "app/jobs/renumber_job.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "app/files/shown_name.h"
#include "app/jobs/write_report.h"
#include "app/services/folders.h"
#include "app/services/module_contract.h"

namespace app::jobs {
namespace {

struct Rename {
    std::string from;
    std::string to;
};

// rename(2) that never replaces: a file made under the new name since the check stays as it is.
bool RenameWithoutReplacing(const std::string& from, const std::string& to, std::string& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = std::strerror(errno);
    return false;
}

}  // namespace

std::optional<std::string> RenumberedName(std::string_view name, int width) {
    const std::string suffix = "." + std::string(PointFileSuffix);
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    std::size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
    if (digits == stem.size() || digits == 0 || stem[digits - 1] == '_') return std::nullopt;
    std::string number(stem.substr(digits));
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    if (static_cast<int>(number.size()) < width) number.insert(0, width - number.size(), '0');
    return std::string(stem.substr(0, digits)) + "_" + number + suffix;
}

Outcome Renumber(const std::string& folder, int width, std::ostream& out, std::ostream& err) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        std::error_code ignored;
        err << "ept: " << ShownName(folder) << ": "
            << (!std::filesystem::exists(folder, ignored)         ? "no such folder"
                : !std::filesystem::is_directory(folder, ignored) ? "is not a folder"
                                                                  : "cannot be listed as a folder")
            << "\n";
        return Outcome::Failed;
    }
    std::vector<Rename> renames;
    std::map<std::string, std::string> taken;  // new name -> the file that would get it
    for (const FolderEntry& entry : entries)
        if (!entry.isFolder) taken.emplace(entry.name, entry.name);
    const auto isPointFile = [](const FolderEntry& entry) {
        return !entry.isFolder &&
               std::filesystem::path(entry.name).extension() == "." + std::string(PointFileSuffix);
    };
    if (std::none_of(entries.begin(), entries.end(), isPointFile)) {
        err << "ept: " << ShownName(folder) << ": holds no point files (suffix ." << PointFileSuffix
            << "): nothing to rename\n";
        return Outcome::Failed;
    }
    bool refused = false;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) continue;
        const std::optional<std::string> name = RenumberedName(entry.name, width);
        if (!name) continue;
        const auto [at, fresh] = taken.emplace(*name, entry.name);
        if (!fresh) {
            err << "ept: " << ShownName((std::filesystem::path(folder) / entry.name).string())
                << ": would become " << *name << ", "
                << (at->second == *name ? "which is there already" : "as " + at->second + " would") << "\n";
            refused = true;
        }
        renames.push_back({entry.name, *name});
    }
    if (refused) {
        err << "ept: " << ShownName(folder) << ": nothing renamed\n";
        return Outcome::Failed;
    }
    if (renames.empty()) {
        out << ShownName(folder)
            << ": nothing to rename: every point file's number follows its last \"_\" already\n";
        return Outcome::Done;
    }
    std::vector<Rename> done;
    for (const Rename& rename : renames) {
        const std::string from = (std::filesystem::path(folder) / rename.from).string();
        const std::string to = (std::filesystem::path(folder) / rename.to).string();
        std::string error;
        if (!RenameWithoutReplacing(from, to, error)) {
            err << "ept: " << ShownName(from) << ": cannot be renamed " << rename.to << ": " << error << "\n";
            // Back as it was: a half-renumbered folder plays in neither order.
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                std::string ignored;
                RenameWithoutReplacing((std::filesystem::path(folder) / it->to).string(),
                                       (std::filesystem::path(folder) / it->from).string(), ignored);
            }
            err << "ept: " << ShownName(folder) << ": nothing renamed\n";
            return Outcome::Failed;
        }
        done.push_back(rename);
    }
    for (const Rename& rename : done) out << rename.from << " -> " << rename.to << "\n";
    out << ShownName(folder) << ": renamed " << write_report::Counted(done.size(), "point file")
        << "; the track filler plays them in their numeric order\n";
    return Outcome::Done;
}

}  // namespace app::jobs
