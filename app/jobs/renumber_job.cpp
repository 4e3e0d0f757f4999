/*
 * Renames a folder's numbered files so that their numbers have a given width, or renames none of
 * them. Renumber lists the folder, works out each new name with RenumberedName, and checks it
 * against the names the folder will then hold. OrderRefusals next reads the resulting names as the
 * filler would. The disk is touched only when no step has left a refusal, and the refusals are
 * gathered so that one run reports them together.
 */
#include "app/jobs/renumber_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "app/files/name_gate.h"
#include "app/formats/filler_rules.h"
#include "app/services/folders.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ObjSuffix = "obj";

// What renumbering applies to: point files, and OBJ frames, which convert to point files of their stem.
bool Renumbers(const FolderEntry& entry) {
    // A folder, or a name without a suffix, is passed over before the suffix is compared.
    if (entry.isFolder || filler_rules::SuffixDot(entry.name) == std::string_view::npos) return false;
    const std::string_view suffix = filler_rules::SuffixOf(entry.name);
    return suffix == filler_rules::PointFileSuffix || suffix == ObjSuffix;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

// One kind of file after the renames: its names by the number the filler reads from them.
struct Numbering {
    bool obj;  // OBJ frames, else point files
    std::map<int32_t, std::vector<std::string>> byNumber;
};

// The problems that refuse a renumbering whose names would still not play in order.
std::vector<Problem> OrderRefusals(const std::string& folder, const std::vector<std::string>& names,
                                   const std::map<std::string, std::string>& renamedFrom) {
    std::vector<Problem> refusals;
    Numbering numberings[] = {{false, {}}, {true, {}}};
    for (const std::string& name : names) {
        const bool obj = filler_rules::SuffixOf(name) == ObjSuffix;
        // An OBJ frame is read under the point file name of its stem, so wave7.obj is judged as
        // wave7.ept.
        const std::string pointName = obj ? std::string(filler_rules::StemOf(name)) + ".ept" : name;
        const filler_rules::FileNumber number = filler_rules::NumberOf(pointName);
        const auto from = renamedFrom.find(name);
        // Only a file this run would rename is refused for a misread number; files left alone
        // still count for the repeats below.
        if (from != renamedFrom.end() && !number.plain)
            refusals.push_back(
                Problem(ProblemKind::RenameMisread, Weight::Failure, InFolder(folder, from->second))
                    .With(Name::NewName, name)
                    .With(Figure::Number, number.number)
                    .With(Name::Text, std::string(number.text)));
        numberings[obj ? 1 : 0].byNumber[number.number].push_back(name);
    }
    // The two kinds are counted apart, so an OBJ frame and a point file may share a number, while
    // two point files with number 7 are refused.
    for (const Numbering& numbering : numberings) {
        for (const auto& [number, files] : numbering.byNumber) {
            if (files.size() < 2) continue;
            Problem repeat = Problem(ProblemKind::NumbersWouldRepeat, Weight::Failure, folder)
                                 .With(Figure::Number, number)
                                 .With(Figure::ObjFiles, numbering.obj);
            // Each file sharing the number is added to the one problem, so a number gives one
            // refusal however many files have it.
            for (const std::string& file : files) repeat.With(Name::File, file);
            refusals.push_back(std::move(repeat));
        }
    }
    return refusals;
}

}  // namespace

// Gives the name a file should get, or nothing when it is to be left alone: another suffix, no
// number at the end of the stem, nothing before the number, or a number already set off by an
// underscore.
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

Renumbered Renumber(const std::string& folder, int width, Problems& problems) {
    Renumbered done;
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        std::error_code ignored;
        // Existence is asked first, because a missing folder is not a directory either. The error
        // code overloads keep these questions from throwing.
        problems.Add({!fs::exists(folder, ignored)         ? ProblemKind::NoSuchFolder
                      : !fs::is_directory(folder, ignored) ? ProblemKind::NotAFolder
                                                           : ProblemKind::FolderUnreadable,
                      Weight::Failure, folder});
        return done;
    }
    if (std::none_of(entries.begin(), entries.end(), Renumbers)) {
        problems.Add({ProblemKind::NothingToRenumber, Weight::Failure, folder});
        return done;
    }
    std::vector<FolderRename> renames;
    std::map<std::string, std::string> taken;  // name after the renames -> the file that has it
    std::map<std::string, std::string> renamedFrom;
    std::vector<Problem> refusals;
    // Every file claims its present name, also those that are not renumbered, so a new name cannot
    // land on an unrelated file.
    for (const FolderEntry& entry : entries)
        if (!entry.isFolder) taken.emplace(entry.name, entry.name);
    for (const FolderEntry& entry : entries) {
        if (!Renumbers(entry)) continue;
        const std::optional<std::string> name = RenumberedName(entry.name, width);
        if (!name) continue;
        const std::string from = InFolder(folder, entry.name);
        if (name->size() > LongestComponent) {
            refusals.push_back(Problem(ProblemKind::RenameTooLong, Weight::Failure, from)
                                   .With(Name::NewName, *name)
                                   .With(Figure::Most, static_cast<double>(LongestComponent)));
            // Goes on to the next file, so that the remaining refusals are found as well.
            continue;
        }
        const auto [at, fresh] = taken.emplace(*name, entry.name);
        if (!fresh) {
            Problem refusal =
                Problem(ProblemKind::RenameTaken, Weight::Failure, from).With(Name::NewName, *name);
            // When the holder's entry maps to itself, the file simply has that name already and
            // the new name says it all. Otherwise another file is being renamed to it, and that
            // one is named too.
            if (at->second != *name) refusal.With(Name::File, at->second);
            refusals.push_back(std::move(refusal));
            continue;
        }
        // The old name is given up only once the new one is secured, and a later entry may then
        // take it.
        taken.erase(entry.name);
        renamedFrom.emplace(*name, entry.name);
        renames.push_back({entry.name, *name});
    }
    if (refusals.empty() && !renames.empty()) {
        std::vector<std::string> after;
        // The map now holds the folder as it would be, renamed and untouched files alike, because
        // a renamed file can repeat the number of one left alone.
        for (const auto& [name, file] : taken)
            if (Renumbers({name, false})) after.push_back(name);
        refusals = OrderRefusals(folder, after, renamedFrom);
    }
    std::string error;
    // Tested in this order, the rename runs only with no refusal and something to do; its own
    // failure becomes a refusal and is reported below like the others.
    if (refusals.empty() && !renames.empty() && !RenameAllOrNothing(folder, renames, error))
        refusals.push_back(Problem(ProblemKind::RenameFailed, Weight::Failure).Because(error));
    if (!refusals.empty()) {
        for (Problem& refusal : refusals) problems.Add(std::move(refusal));
        // Closes the list of refusals once, telling that the folder is as it was.
        problems.Add({ProblemKind::NothingRenamed, Weight::Failure, folder});
        return done;
    }
    // Each true adds 1, judged by the new name; the rest are OBJ frames. Both counts need the list
    // before it is moved into the result.
    for (const FolderRename& rename : renames) done.pointFiles += filler_rules::TakesFile(rename.to);
    done.objFrames = renames.size() - done.pointFiles;
    done.renames = std::move(renames);
    return done;
}

}  // namespace app::jobs
