/*
 * Words the reasons a folder is not renumbered and lists the renames that were done.
 * RenumberSentence chooses by the problem's kind and fills in the names and figures the problem
 * carries, a missing figure reading as 0. RenumberedLines works from a finished result and closes
 * its list with a summary of what was renamed.
 */
#include "app/words/renumber_words.h"

#include "app/files/shown_name.h"
#include "app/words/sentence.h"

namespace app::words {

std::string RenumberSentence(const Problem& problem) {
    const std::string about = ShownName(problem.about);
    // Made before the kind is known, so Get has to accept a problem that carries no new name.
    const std::string becomes = about + ": would become " + ShownName(problem.Get(Name::NewName));
    switch (problem.kind) {
        case ProblemKind::NothingToRenumber:
            return about +
                   ": holds no point files (suffix .ept) and no OBJ frames (suffix .obj): nothing to rename";
        case ProblemKind::RenameTooLong:
            return becomes + ", too long for a file name (" + Number(problem.Get(Figure::Most).value_or(0)) +
                   " bytes at most)";
        case ProblemKind::RenameTaken:
            // With a File name, another file would end up under the same new name; without one,
            // the name is already taken in the folder.
            return becomes + ", " +
                   (problem.Has(Name::File) ? "as " + ShownName(problem.Get(Name::File)) + " would"
                                            : std::string("which is there already"));
        case ProblemKind::RenameMisread:
            return becomes + ", whose number the track filler reads as " +
                   Number(problem.Get(Figure::Number).value_or(0)) + ", not as " +
                   ShownName(problem.Get(Name::Text));
        case ProblemKind::NumbersWouldRepeat: {
            // A problem can carry several names under Name::File, so all the names are walked here
            // in place of a single Get.
            std::vector<std::string> files;
            for (const auto& [name, text] : problem.names)
                if (name == Name::File) files.push_back(ShownName(text));
            std::string shown;
            // Commas between names and "and" before the last: three files read "a, b and c", two
            // read "a and b".
            for (std::size_t i = 0; i < files.size(); ++i)
                shown += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
            return about + ": " +
                   (problem.Get(Figure::ObjFiles).value_or(0) != 0 ? "OBJ frames " : "point files ") + shown +
                   " would have one number, " + Number(problem.Get(Figure::Number).value_or(0)) +
                   ", and the track filler plays such files in an order of its own; rename one first";
        }
        case ProblemKind::NothingRenamed: return about + ": nothing renamed";
        // RenameFailed comes here from Sentence and has no case above, so its reason is the whole
        // sentence.
        default: return problem.reason;
    }
}

std::string RenumberedLines(const jobs::Renumbered& renumbered, const std::string& folder) {
    if (renumbered.renames.empty())
        return ShownName(folder) + ": nothing to rename: every number follows its last \"_\" already\n";
    std::string lines;
    for (const FolderRename& rename : renumbered.renames)
        lines += ShownName(rename.from) + " -> " + ShownName(rename.to) + "\n";
    // A count of zero is left out: 12 and 3 read "12 point files and 3 OBJ frames", 0 and 3 read
    // "3 OBJ frames".
    std::string counted = renumbered.pointFiles ? Counted(renumbered.pointFiles, "point file") : "";
    if (renumbered.objFrames)
        counted += (counted.empty() ? "" : " and ") + Counted(renumbered.objFrames, "OBJ frame");
    return lines + ShownName(folder) + ": renamed " + counted + "; the track filler plays " +
           (renumbered.pointFiles ? "them" : "the point files they convert to") + " in their numeric order\n";
}

}  // namespace app::words
