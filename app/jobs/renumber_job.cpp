#include "app/jobs/renumber_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "app/files/folder_renames.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/write_report.h"
#include "app/services/folders.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ObjSuffix = "obj";

// What renumbering applies to: point files, and OBJ frames, which convert to point files of their stem.
bool Renumbered(const FolderEntry& entry) {
    if (entry.isFolder || filler_rules::SuffixDot(entry.name) == std::string_view::npos) return false;
    const std::string_view suffix = filler_rules::SuffixOf(entry.name);
    return suffix == filler_rules::PointFileSuffix || suffix == ObjSuffix;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

// One kind of file after the renames: its names by the number the filler reads from them.
struct Numbering {
    const char* what;  // "point files", "OBJ frames"
    std::map<int32_t, std::vector<std::string>> byNumber;
};

// The lines that refuse a renumbering whose names would still not play in order.
std::vector<std::string> OrderRefusals(const std::string& folder, const std::vector<std::string>& names,
                                       const std::map<std::string, std::string>& renamedFrom) {
    std::vector<std::string> lines;
    Numbering numberings[] = {{"point files", {}}, {"OBJ frames", {}}};
    for (const std::string& name : names) {
        const bool obj = filler_rules::SuffixOf(name) == ObjSuffix;
        const std::string pointName = obj ? std::string(filler_rules::StemOf(name)) + ".ept" : name;
        const filler_rules::FileNumber number = filler_rules::NumberOf(pointName);
        const auto from = renamedFrom.find(name);
        if (from != renamedFrom.end() && !number.plain)
            lines.push_back(ShownName(InFolder(folder, from->second)) + ": would become " + ShownName(name) +
                            ", whose number the track filler reads as " + std::to_string(number.number) +
                            ", not as " + std::string(number.text));
        numberings[obj ? 1 : 0].byNumber[number.number].push_back(name);
    }
    for (const Numbering& numbering : numberings) {
        for (const auto& [number, files] : numbering.byNumber) {
            if (files.size() < 2) continue;
            std::string shown;
            for (std::size_t i = 0; i < files.size(); ++i)
                shown += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + ShownName(files[i]);
            lines.push_back(
                ShownName(folder) + ": " + numbering.what + " " + shown + " would have one number, " +
                std::to_string(number) +
                ", and the track filler plays such files in an order of its own; rename one first");
        }
    }
    return lines;
}

}  // namespace

std::optional<std::string> RenumberedName(std::string_view name, int width) {
    if (filler_rules::SuffixDot(name) == std::string_view::npos) return std::nullopt;
    const std::string_view suffix = filler_rules::SuffixOf(name);
    if (suffix != filler_rules::PointFileSuffix && suffix != ObjSuffix) return std::nullopt;
    const auto number = filler_rules::NumberEndingStem(filler_rules::StemOf(name), true);
    if (!number || number->underscore || number->name.empty() || number->name.ends_with('_'))
        return std::nullopt;
    return filler_rules::NumberedFileName(number->name, number->digits, static_cast<std::size_t>(width),
                                          suffix);
}

Outcome Renumber(const std::string& folder, int width, std::ostream& out, std::ostream& err) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        std::error_code ignored;
        err << "ept: " << ShownName(folder) << ": "
            << (!fs::exists(folder, ignored)         ? "no such folder"
                : !fs::is_directory(folder, ignored) ? "is not a folder"
                                                     : "cannot be listed as a folder")
            << "\n";
        return Outcome::Failed;
    }
    if (std::none_of(entries.begin(), entries.end(), Renumbered)) {
        err << "ept: " << ShownName(folder) << ": holds no point files (suffix ."
            << filler_rules::PointFileSuffix << ") and no OBJ frames (suffix ." << ObjSuffix
            << "): nothing to rename\n";
        return Outcome::Failed;
    }
    std::vector<FolderRename> renames;
    std::map<std::string, std::string> taken;  // name after the renames -> the file that has it
    std::map<std::string, std::string> renamedFrom;
    std::vector<std::string> refusals;
    for (const FolderEntry& entry : entries)
        if (!entry.isFolder) taken.emplace(entry.name, entry.name);
    for (const FolderEntry& entry : entries) {
        if (!Renumbered(entry)) continue;
        const std::optional<std::string> name = RenumberedName(entry.name, width);
        if (!name) continue;
        const std::string shownFrom = ShownName(InFolder(folder, entry.name));
        if (name->size() > LongestComponent) {
            refusals.push_back(shownFrom + ": would become " + ShownName(*name) +
                               ", too long for a file name (" + std::to_string(LongestComponent) +
                               " bytes at most)");
            continue;
        }
        const auto [at, fresh] = taken.emplace(*name, entry.name);
        if (!fresh) {
            refusals.push_back(
                shownFrom + ": would become " + ShownName(*name) + ", " +
                (at->second == *name ? "which is there already" : "as " + ShownName(at->second) + " would"));
            continue;
        }
        taken.erase(entry.name);
        renamedFrom.emplace(*name, entry.name);
        renames.push_back({entry.name, *name});
    }
    if (refusals.empty() && !renames.empty()) {
        std::vector<std::string> after;
        for (const auto& [name, file] : taken)
            if (Renumbered({name, false})) after.push_back(name);
        refusals = OrderRefusals(folder, after, renamedFrom);
    }
    if (!refusals.empty()) {
        for (const std::string& line : refusals) err << "ept: " << line << "\n";
        err << "ept: " << ShownName(folder) << ": nothing renamed\n";
        return Outcome::Failed;
    }
    if (renames.empty()) {
        out << ShownName(folder) << ": nothing to rename: every number follows its last \"_\" already\n";
        return Outcome::Done;
    }
    std::string error;
    if (!RenameAllOrNothing(folder, renames, error)) {
        err << "ept: " << error << "\n";
        err << "ept: " << ShownName(folder) << ": nothing renamed\n";
        return Outcome::Failed;
    }
    std::size_t pointFiles = 0;
    for (const FolderRename& rename : renames) {
        out << ShownName(rename.from) << " -> " << ShownName(rename.to) << "\n";
        pointFiles += filler_rules::TakesFile(rename.to);
    }
    const std::size_t objFrames = renames.size() - pointFiles;
    std::string counted = pointFiles ? write_report::Counted(pointFiles, "point file") : "";
    if (objFrames)
        counted += (counted.empty() ? "" : " and ") + write_report::Counted(objFrames, "OBJ frame");
    out << ShownName(folder) << ": renamed " << counted << "; the track filler plays "
        << (pointFiles ? "them" : "the point files they convert to") << " in their numeric order\n";
    return Outcome::Done;
}

}  // namespace app::jobs
