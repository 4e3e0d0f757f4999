/*
 * Words the outcome of converting OBJ files into point files. ConvertSentence handles the problems
 * of a whole conversion, and its summaries are made of ConvertedCounts followed by
 * SkippedAndNotWritten. The latter walks the problem's parts twice, once for inputs passed over
 * and once for outputs that failed, with NotWritten deciding the list and PartWords the reason in
 * brackets. A kind that ConvertSentence has no case for is worded by PartWords as well, so a part
 * reads the same alone as in a list.
 */
#include "app/words/convert_words.h"

#include "app/files/command_inputs.h"
#include "app/files/shown_name.h"
#include "app/words/sentence.h"

namespace app::words {
namespace {

// What a part is about: a file, or an object of an OBJ file ("walk_0001.obj: Prop").
std::string Subject(const Problem& part) {
    return ShownName(part.about) + (part.Has(Name::Object) ? ": " + ShownObject(part.Get(Name::Object)) : "");
}

// Decides which of the two lists a part belongs to. A kind not named here is listed as skipped, so
// a new kind of failed output has to be added here too.
bool NotWritten(ProblemKind kind) {
    return kind == ProblemKind::WriteFailed || kind == ProblemKind::Overwritten ||
           kind == ProblemKind::NoObjectFolder || kind == ProblemKind::ExportNotEnabled ||
           kind == ProblemKind::ExportWroteNothing;
}

// "a.obj (holds no objects)": a part as a summary lists it.
std::string PartWords(const Problem& part) {
    // Most cases give the subject and a reason in brackets. The subject is built once, with the
    // object's name after the file's when the part has one.
    const std::string subject = Subject(part);
    switch (part.kind) {
        case ProblemKind::ObjSuffixCase:
            return subject + " (suffix is " + part.Get(Name::Suffix) + ", not obj)";
        case ProblemKind::NotConverted: return subject + " (not converted)";
        // These two kinds carry their reason as finished text, which is shown as it is.
        case ProblemKind::NotLoaded:
        case ProblemKind::NameRefused: return subject + " (" + part.reason + ")";
        case ProblemKind::HoldsNoObjects: return subject + " (holds no objects)";
        case ProblemKind::FirstObjectNotMesh: return subject + " (its first object is not a mesh)";
        case ProblemKind::FirstObjectWithoutPoints: return subject + " (its first object has no points)";
        case ProblemKind::NoPointFileWritten: return subject + " (no point file)";
        case ProblemKind::ObjectWithoutPoints: return subject + " (has no points)";
        case ProblemKind::NoMeshObject: return subject + " (holds no mesh object)";
        case ProblemKind::NoObjectFolder:
            return subject + " (no folder " + ShownName(part.Get(Name::Folder)) + ")";
        case ProblemKind::ExportNotEnabled:
            return subject + " (the export command is not enabled for " +
                   ShownObject(part.Get(Name::Object)) + ")";
        case ProblemKind::ExportWroteNothing: return subject + " (the export command wrote nothing)";
        // The role travels as a number among the figures and is cast back to its enum here. The
        // refusal itself is worded by CommandInputs.
        case ProblemKind::OutputIsInput:
            return subject + " (" +
                   CommandInputs::Refusal(part.Get(Name::Input),
                                          static_cast<InputRole>(part.Get(Figure::Role).value_or(0))) +
                   ")";
        // The Opened figure tells a file that was opened but not completed from one that could not
        // be opened at all.
        case ProblemKind::WriteFailed:
            return ShownName(part.about) + (part.Get(Figure::Opened).value_or(0) != 0
                                                ? " (was not written whole)"
                                                : " (cannot be opened for writing)");
        // Needs two parts, in this order: the source whose output was lost, then the source that
        // replaced it. With fewer, at() throws. For sources a.obj and b.obj the brackets read
        // "a.obj overwritten by b.obj".
        case ProblemKind::Overwritten:
            return ShownName(part.about) + " (" + Subject(part.parts.at(0)) + " overwritten by " +
                   Subject(part.parts.at(1)) + ")";
        // One part stands for a group: it names one file and counts the others. With a count of 0
        // the sentence is in the singular; with 3 it reads "and 3 other files".
        case ProblemKind::NotNumberedFrame: {
            const double others = part.Get(Figure::Files).value_or(0);
            if (others == 0) return subject + " (its name does not end in a number, as frames do)";
            return subject + " and " + Counted(others, "other file") +
                   " (their names do not end in a number, as frames do)";
        }
        default: return subject;
    }
}

// Called once with each value of the flag, so a part lands in exactly one of the two lists, and
// the order of the parts is kept within each.
std::string Joined(const std::vector<Problem>& parts, bool notWritten) {
    std::string text;
    for (const Problem& part : parts)
        if (NotWritten(part.kind) == notWritten) text += (text.empty() ? "" : ", ") + PartWords(part);
    return text;
}

}  // namespace

// An absent count of mesh objects leaves its phrase out, while a count of 0 is still shown.
std::string ConvertedCounts(double objFiles, std::optional<double> meshObjects, double pointFiles) {
    return Counted(objFiles, "OBJ file") + ", " +
           (meshObjects ? Counted(*meshObjects, "mesh object") + ", " : "") +
           Counted(pointFiles, "point file") + " written";
}

// Each list brings its own leading semicolon and vanishes when empty, so a caller can append the
// result without testing it.
std::string SkippedAndNotWritten(const std::vector<Problem>& parts) {
    const std::string skipped = Joined(parts, false), failed = Joined(parts, true);
    return (skipped.empty() ? "" : "; skipped: " + skipped) +
           (failed.empty() ? "" : "; not written: " + failed);
}

std::string ConvertSentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string about = ShownName(problem.about);
    switch (problem.kind) {
        // Even with no OBJ files the parts are listed, as they can explain why files that are
        // there did not count.
        case ProblemKind::NoObjFiles: return about + ": no .obj files" + SkippedAndNotWritten(problem.parts);
        case ProblemKind::DialogNotOpened: return "the converter's dialog did not open";
        case ProblemKind::ConvertOfPointFiles:
            return about + " holds point files and no OBJ files: " +
                   std::string(InTermsOf(frontEnd, "SOURCE_DIR, the folder of OBJ files, comes first",
                                         "source, the folder of OBJ files, comes first",
                                         "the folder of OBJ files comes first"));
        // The command line and Python get a complete command with source and target filled in. The
        // remaining front end gets plain advice, having no command to type.
        case ProblemKind::ConvertOfCache: {
            const std::string target = ShownName(problem.Get(Name::Folder));
            return about + " is a cache file, not a folder of OBJ files: " +
                   (frontEnd == FrontEnd::Cli ? "ept import " + about + " " + target + " brings it in"
                    : frontEnd == FrontEnd::Python
                        ? "host.import_cache(" + about + ", " + target + ") brings it in"
                        : std::string("import it as a cache"));
        }
        // MeshObjects is passed on as an optional, unlike the two counts beside it: falling back
        // to 0 would claim that mesh objects were counted.
        case ProblemKind::NotAllConverted:
            return about + ": " +
                   ConvertedCounts(problem.Get(Figure::ObjFiles).value_or(0),
                                   problem.Get(Figure::MeshObjects),
                                   problem.Get(Figure::PointFiles).value_or(0)) +
                   SkippedAndNotWritten(problem.parts);
        // Two front ends are given the command that renames the files; the last branch gives the
        // name pattern to follow instead.
        case ProblemKind::UnnumberedPointFiles:
            return about + ": " + Counted(problem.Get(Figure::Files).value_or(0), "point file") +
                   " with a number but no \"_\" before it, which the track filler does not read, so they "
                   "would "
                   "not play in their numeric order: " +
                   (frontEnd == FrontEnd::Cli      ? "ept renumber " + about + " renames them"
                    : frontEnd == FrontEnd::Python ? "host.renumber(" + about + ") renames them"
                                                   : "name them NAME_NUMBER.ept");
        // Any other kind is worded as a part would be, which for a kind unknown there too is just
        // its subject.
        default: return PartWords(problem);
    }
}

}  // namespace app::words
