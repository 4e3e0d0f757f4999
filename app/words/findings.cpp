/*
 * Words what a check found in a folder of point files. FindingDetail picks the text by kind and
 * fills it from the figures, names and parts stored in the finding; the kinds that need more than
 * one expression have a helper of their own. Nothing is measured or recomputed here, so a wrong
 * number in a sentence comes from whoever filled the finding. Verdict then sums up a folder from
 * four counts alone.
 */
#include "app/words/findings.h"

#include "app/files/shown_name.h"
#include "app/formats/filler_rules.h"
#include "app/words/sentence.h"

namespace app::words {
namespace {

// A figure the finding lacks reads as 0, so a kind worded with a figure has to be created with it
// set.
std::string Figured(const Problem& finding, Figure figure) { return Number(finding.Get(figure).value_or(0)); }

// Inside this unnamed namespace the overload hides the shared Counted, which is why the call has
// to be qualified with words::.
std::string Counted(const Problem& finding, Figure figure, std::string_view one, std::string_view many) {
    return words::Counted(finding.Get(figure).value_or(0), one, many);
}

// "flag_0003.ept (frame 3)": a file a folder's finding names, with the frame it plays at.
std::string AtFrame(const Problem& file) {
    return ShownName(file.about) + " (frame " + Figured(file, Figure::Frame) + ")";
}

// Relies on the parts being in play order, as the first is said to play first. Three files with
// number 3 read "number 3 repeats: a.ept plays first (frame 3), b.ept (frame 4), then c.ept (frame
// 5)".
std::string Repeats(const Problem& finding) {
    std::string detail = "number " + Figured(finding, Figure::Number) + " repeats";
    for (std::size_t i = 0; i < finding.parts.size(); ++i) {
        const std::string& file = finding.parts[i].about;
        detail += i == 0 ? ": " + ShownName(file) + " plays first (frame " +
                               Figured(finding.parts[i], Figure::Frame) + ")"
                         : (i + 1 == finding.parts.size() ? ", then " : ", ") + AtFrame(finding.parts[i]);
    }
    return detail;
}

// Expects the file before the gap and the one after it, in that order; at() throws if either is
// missing. The numbers come from the finding, the frames from its two parts.
std::string Gap(const Problem& finding) {
    const Problem& before = finding.parts.at(0);
    const Problem& after = finding.parts.at(1);
    return "numbers jump from " + Figured(finding, Figure::From) + " to " + Figured(finding, Figure::To) +
           " where they go up by " + Figured(finding, Figure::StepBy) + ": " + ShownName(before.about) +
           " and " + ShownName(after.about) + " play one frame apart (frames " +
           Figured(before, Figure::Frame) + " and " + Figured(after, Figure::Frame) +
           "), so the motion jumps";
}

// Says which number was taken and from which text, then adds the new name if there is one to
// offer.
std::string NotInName(const Problem& finding, FrontEnd frontEnd) {
    std::string detail =
        std::string(finding.Get(Figure::Underscore).value_or(0) != 0 ? "no plain number after its last \"_\""
                                                                     : "no \"_\" and no plain number") +
        ": the track filler takes " + Figured(finding, Figure::Number) + " from " +
        Quoted(finding.Get(Name::Text));
    const std::string renamed = finding.Get(Name::NewName);
    // Without a new name there is no renaming to suggest, so the sentence stops before the hint.
    if (renamed.empty()) return detail;
    const std::string folder = ShownName(finding.Get(Name::Folder));
    switch (frontEnd) {
        case FrontEnd::Cli: return detail + "; ept renumber " + folder + " names it " + ShownName(renamed);
        case FrontEnd::Python:
            return detail + "; host.renumber(" + folder + ") names it " + ShownName(renamed);
        case FrontEnd::Blender: return detail + "; renumbered, it is named " + ShownName(renamed);
    }
    // The cases above cover the enum, so this is reached only by a value outside it, and still
    // gives the detail without a hint.
    return detail;
}

std::string Leftover(const Problem& finding, FrontEnd frontEnd) {
    // The process number may be unknown, and the words then say "a writer". Whether that writer
    // still runs is a separate figure, which decides between a file in progress and a leftover.
    const std::optional<double> pid = finding.Get(Figure::Writer);
    const std::string writer = pid ? "process " + Number(*pid) : "a writer";
    if (finding.Get(Figure::Running).value_or(0) != 0) return "a file still being written by " + writer;
    return "a temporary left by an interrupted write (" + writer + ", no longer running): the next " +
           std::string(InTermsOf(frontEnd, "ept command", "job", "job")) +
           " that writes into this folder removes it";
}

}  // namespace

// Tests a range, so it depends on the order of ProblemKind: the findings must stay together, from
// NoPointFiles to LeftoverTemporary. A kind inserted between those two becomes a finding, and one
// added outside them does not.
bool IsFinding(ProblemKind kind) {
    return kind >= ProblemKind::NoPointFiles && kind <= ProblemKind::LeftoverTemporary;
}

std::string FindingDetail(const Problem& finding, FrontEnd frontEnd) {
    const std::string suffix = Quoted(filler_rules::PointFileSuffix);
    switch (finding.kind) {
        case ProblemKind::NoPointFiles:
            return "no file with the suffix " + suffix + ": the track filler makes no track";
        // The reason is the finding's own text; only the consequence for the key is added.
        case ProblemKind::Unreadable: return finding.reason + ": its key writes nothing";
        case ProblemKind::NoCount:
            return Counted(finding, Figure::Bytes, "byte", "bytes") +
                   ", too short for its count: reads as no points, its key writes nothing";
        case ProblemKind::CountNotPositive:
            return "count " + Figured(finding, Figure::PointsAnnounced) +
                   ": reads as no points, its key writes nothing";
        // Reports points, bytes and coordinates together. Where 4 points are announced and 2 held,
        // the 2 missing ones have 3 coordinates each, hence "6 coordinates read as 0".
        case ProblemKind::Truncated:
            return "announces " + Counted(finding, Figure::PointsAnnounced, "point", "points") + ", holds " +
                   Figured(finding, Figure::PointsHeld) + ": " +
                   Counted(finding, Figure::Bytes, "byte", "bytes") + " where its count of " +
                   Figured(finding, Figure::PointsAnnounced) + " needs " +
                   Figured(finding, Figure::BytesNeeded) + ": " +
                   Counted(finding, Figure::Coordinates, "coordinate reads", "coordinates read") + " as 0";
        case ProblemKind::TrailingBytes:
            return Counted(finding, Figure::Bytes, "byte", "bytes") + " after its last point, never read";
        case ProblemKind::NotFinite:
            return Counted(finding, Figure::Coordinates, "coordinate", "coordinates") +
                   " NaN or infinite, the first in point " + Figured(finding, Figure::Point) +
                   " (counting from 0)";
        // Compares with the other files of the folder, so the effect is stated on a condition. The
        // next case compares with the mesh itself and can say outright that the key writes
        // nothing.
        case ProblemKind::CountDiffersFromMost:
            return Counted(finding, Figure::PointsAnnounced, "point", "points") + " where most files hold " +
                   Figured(finding, Figure::UsualPoints) +
                   ": on an object that fits the others, its key writes nothing";
        case ProblemKind::CountDiffersFromMesh:
            return Counted(finding, Figure::PointsAnnounced, "point", "points") + " where the mesh has " +
                   Figured(finding, Figure::MeshPoints) + ": its key writes nothing";
        case ProblemKind::NumberRepeats: return Repeats(finding);
        case ProblemKind::NumberNotInName: return NotInName(finding, frontEnd);
        case ProblemKind::Gap: return Gap(finding);
        case ProblemKind::OtherCaseSuffix:
            return "suffix " + Quoted(finding.Get(Name::Suffix)) + ": the track filler takes only " + suffix +
                   " and skips it";
        case ProblemKind::LeftOutOfTrack: return "the track has no key for it";
        case ProblemKind::NotInFolder:
            return "the key at frame " + Figured(finding, Figure::Frame) +
                   " names it, but the folder does not hold it";
        case ProblemKind::LeftoverTemporary: return Leftover(finding, frontEnd);
        // A kind without words here shows its bare name, so the detail does not come out empty.
        default: return std::string(KindName(finding.kind));
    }
}

// The order of the tests matters: an empty folder could otherwise be said to play as expected, as
// it may have no finding that changes playback.
std::string Verdict(std::size_t frames, std::size_t files, std::size_t changing, std::size_t notes) {
    if (files == 0) return "nothing plays: the folder holds no point files";
    const std::string what = words::Counted(frames, "frame", "frames") + " from " +
                             words::Counted(files, "point file", "point files");
    // One changing finding is enough for this form, for example "1 finding changes what plays (47
    // frames from 48 point files)". Notes are left out of it and are counted only when playback is
    // as expected.
    if (changing > 0)
        return words::Counted(changing, "finding changes", "findings change") + " what plays (" + what + ")";
    return "plays as expected: " + what +
           (notes == 0 ? ""
                       : ", " + words::Counted(notes, "note that changes", "notes that change") + " nothing");
}

}  // namespace app::words
