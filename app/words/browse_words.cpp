/*
 * Puts the outcome of choosing a file for a key, or a folder for its sequence, into words.
 * BrowseSentence turns a refused or failed choice, carried as the figures and names of a Problem,
 * into one sentence, and BrowsedLines turns a finished job into its result lines. Both name what
 * was browsed through BrowseTargetName, the sentence only where nothing was chosen, so a target
 * reads the same in either place. Nothing here touches a scene or a disk; the functions only build
 * strings from their arguments.
 */
#include "app/words/browse_words.h"

#include "app/files/shown_name.h"
#include "app/formats/filler_rules.h"
#include "app/words/sentence.h"

namespace app::words {
namespace {

// An empty name gets words of its own, since a pair of quotes with nothing between them would tell
// the reader little.
std::string Mesh(const std::string& name) { return name.empty() ? "the unnamed mesh" : Quoted(name); }

std::string Shown(const std::string& value) { return value.empty() ? "(empty)" : value; }

}  // namespace

std::string BrowseTargetName(const jobs::BrowseTarget& target) {
    // No key means the sequence itself was browsed. The optional is tested, not its value, so key
    // 0 is still named as a key.
    if (!target.key) return "the sequence of " + Mesh(target.object);
    return "key " + std::to_string(*target.key) + " (frame " + Significant(target.frame) + ") of " +
           Mesh(target.object);
}

std::string BrowseSentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string about = ShownName(problem.about);
    // This flag says whether a folder or a file was asked for. It is a figure, apart from
    // Name::Folder, which holds a path and is read further down.
    const bool folder = problem.Get(Figure::Folder).value_or(0) != 0;
    const std::string unchanged = problem.Get(Figure::Typed).value_or(0) != 0 ? ", nothing changed" : "";
    switch (problem.kind) {
        case ProblemKind::NoAnimatedMesh:
            return about + ": no mesh object has a point-cache track (make one with the track filler first)";
        case ProblemKind::ObjFileHoldsNoTracks:
            return about + ": is an OBJ file, which holds no tracks: browse a saved scene (.eptscene)";
        case ProblemKind::TrackWithoutSequence:
            return about + ": the point-cache track of " + Mesh(problem.Get(Name::Object)) +
                   " has no sequence";
        case ProblemKind::NoSuchKey: {
            // Keys count from 0, so a count of 3 reads "keys 0 to 2". A count of 0 has its own
            // words because the subtraction would give "keys 0 to -1".
            const double keys = problem.Get(Figure::Keys).value_or(0);
            return about + ": the sequence of " + Mesh(problem.Get(Name::Object)) + " has " +
                   (keys == 0 ? "no keys" : "keys 0 to " + Number(keys - 1)) + ", no key " +
                   Number(problem.Get(Figure::Key).value_or(0));
        }
        case ProblemKind::ChoiceNotThere:
            return about + (folder ? ": no such folder" : ": no such file") + unchanged;
        case ProblemKind::ChoiceIsFile: return about + ": is a file, not a folder" + unchanged;
        case ProblemKind::ChoiceIsFolder: return about + ": is a folder, not a file" + unchanged;
        case ProblemKind::ChoiceNotRegular: return about + ": not a regular file" + unchanged;
        case ProblemKind::ChoiceNotPointFile:
            return about + ": not a point file (suffix \"" + std::string(filler_rules::PointFileSuffix) +
                   "\"), which a key does not take; nothing changed";
        case ProblemKind::ChoiceOutsideFolder: {
            // The path may be empty, which is shown as "(none)". The Found figure then picks the
            // ending: whether a file of the same name already in that folder plays instead, or the
            // name has to be found by the scene's file search.
            const std::string sequenceFolder = problem.Get(Name::Folder);
            return about + ": not in the sequence's folder " +
                   (sequenceFolder.empty() ? "(none)" : ShownName(sequenceFolder)) +
                   "; the key keeps only the name " + ShownName(problem.Get(Name::File)) +
                   (problem.Get(Figure::Found).value_or(0) != 0
                        ? ", and the file of that name in the sequence's folder plays, not this one"
                        : ", which plays only where the scene's file search finds a file of that name");
        }
        case ProblemKind::NothingChosenToBrowse: {
            // The target is rebuilt from the problem's figures so that BrowseTargetName can word
            // it. It starts without a key and stays a sequence unless the problem carries one.
            jobs::BrowseTarget target{std::nullopt, problem.Get(Figure::Frame).value_or(0),
                                      problem.Get(Name::Object)};
            // Figures are doubles. The cast to an integer makes key 2 print as "2", where
            // std::to_string of a double would give "2.000000".
            if (const std::optional<double> key = problem.Get(Figure::Key))
                target.key = static_cast<int32_t>(*key);
            // The hint about --choose appears only when the Asked figure is set and the front end
            // is the command line; the other two front ends get an empty text.
            return BrowseTargetName(target) + ": no " + (folder ? "folder" : "file") +
                   " chosen, nothing changed" +
                   (problem.Get(Figure::Asked).value_or(0) != 0
                        ? std::string(InTermsOf(frontEnd, " (name one with --choose)", "", ""))
                        : "");
        }
        default: return problem.reason;
    }
}

std::string BrowsedLines(const jobs::Browsed& browsed, const std::string& scene) {
    if (!browsed.target) return {};
    const std::string target = BrowseTargetName(*browsed.target);
    // This test comes before the one for saved, so choosing the same value again is reported as
    // unchanged even when no scene was written. A changed value that was not saved gives no lines
    // at all.
    if (browsed.after == browsed.before) return target + ": " + Shown(browsed.before) + ", unchanged\n";
    if (!browsed.saved) return {};
    return target + ": " + Shown(browsed.before) + " -> " + Shown(browsed.after) + "\n" + ShownName(scene) +
           ": saved\n";
}

}  // namespace app::words
