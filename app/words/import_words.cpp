/*
 * Words the import of a cache into point files: ImportSentence for what went wrong, ImportedLines
 * for what was done. Both use Summary for the counts, so a stopped import and a finished one
 * report their progress in the same form. Where an option or command is named, the text depends on
 * the front end, and DropFirst supplies the one for leaving out the first sample.
 */
#include "app/words/import_words.h"

#include "app/files/shown_name.h"
#include "app/formats/cache_formats.h"
#include "app/words/sentence.h"

namespace app::words {
namespace {

std::string DropFirst(FrontEnd frontEnd) {
    return std::string(
        InTermsOf(frontEnd, "--drop-first", "drop_first=True", "leaving the first sample out"));
}

// "48 samples (the first of 49 left out), 48 point files written in /out".
std::string Summary(double samples, bool dropped, double written, const std::string& folder) {
    // The sample count is without the one left out, so 1 is added to give the total: 48 samples
    // kept are "the first of 49 left out".
    return Counted(samples, "sample") +
           (dropped ? " (the first of " + Number(samples + 1) + " left out)" : "") + ", " +
           Counted(written, "point file") + " written in " + folder;
}

// What stopped an import, as the first half of its line.
std::string Stop(const Problem& part, FrontEnd frontEnd) {
    // Gives only the reason; the caller adds the counts after a semicolon. Kinds without a case go
    // to the general Sentence.
    switch (part.kind) {
        // This kind has to be worded here, because ImportSentence passes it to Stop.
        case ProblemKind::SampleNotRead: return part.about + ": " + part.reason;
        case ProblemKind::ExportNotEnabled:
            return ShownName(part.about) + ": the export command is not enabled for the mesh object";
        case ProblemKind::ExportWroteNothing:
            return ShownName(part.about) + ": the export command wrote nothing";
        default: return Sentence(part, frontEnd);
    }
}

}  // namespace

std::string ImportSentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string about = ShownName(problem.about);
    switch (problem.kind) {
        case ProblemKind::ArgumentsSwapped:
            return about + " is a folder and " + ShownName(problem.Get(Name::File)) + " a file: " +
                   std::string(InTermsOf(frontEnd, "CACHE comes first, then OUT_DIR",
                                         "cache comes first, then folder",
                                         "the cache comes first, then the folder"));
        case ProblemKind::ObjFileToImport:
            // The list of formats is built from the format table through IsImported, so this
            // sentence follows when a format is added there.
            return about + " is an OBJ file, not a " + ListedFormats(&CacheFormat::title, IsImported) +
                   " cache: " +
                   std::string(InTermsOf(frontEnd,
                                         "ept convert turns a folder of OBJ frames into point files",
                                         "host.convert turns a folder of OBJ frames into point files",
                                         "a folder of OBJ frames is converted into point files"));
        case ProblemKind::CacheNotOpened:
        case ProblemKind::CacheLonger: return about + ": " + problem.reason;
        case ProblemKind::OnlyOneSample:
            return about + ": holds only one sample; " + DropFirst(frontEnd) + " would leave none";
        // The advice to drop the first sample is added only when the RestFrame figure is set;
        // otherwise the reason stands alone.
        case ProblemKind::TimingLost:
            return about + ": " + problem.reason +
                   (problem.Get(Figure::RestFrame).value_or(0) != 0
                        ? ": if frame 0 is a rest frame, " + DropFirst(frontEnd) + " leaves it out"
                        : "");
        // The first part says what stopped the import; without parts the problem's own subject
        // takes its place. The second half gives what was reached, such as "; 48 samples, 12 point
        // files written in /out", so the reader knows that files may already be in the folder.
        case ProblemKind::ImportStopped:
            return (problem.parts.empty() ? about : Stop(problem.parts.front(), frontEnd)) + "; " +
                   Summary(problem.Get(Figure::Samples).value_or(0),
                           problem.Get(Figure::Dropped).value_or(0) != 0,
                           problem.Get(Figure::PointFiles).value_or(0), problem.Get(Name::Folder));
        case ProblemKind::SampleNotRead: return Stop(problem, frontEnd);
        default: return problem.reason;
    }
}

std::string ImportedLines(const jobs::Imported& imported, const jobs::ImportRequest& request,
                          FrontEnd frontEnd) {
    // Takes the dropped flag from the request and the counts from the result, as the result's
    // sample count is the one Summary expects.
    std::string lines =
        Summary(imported.samples, request.dropFirst, imported.written.size(), imported.folder) + "\n";
    const std::string cache = ShownName(request.cache);
    // Each note is about timing that the point files do not hold themselves, and gives one line
    // with the setting that restores it. The value is already text and is put into the option
    // unchanged.
    for (const TimeNote& note : imported.kept) {
        // A note kept by the fill rate is answered with a frame rate when filling. The other
        // branch is about where playback begins: the files start at frame 0, and the start frame
        // moves them back when they are played.
        if (note.kept == TimeNote::Kept::ByFillRate)
            lines += cache + ": " + note.said + ": fill with " +
                     (frontEnd == FrontEnd::Cli      ? "--fps " + note.value
                      : frontEnd == FrontEnd::Python ? "fps=" + note.value
                                                     : "a frame rate of " + note.value) +
                     "\n";
        else
            lines += cache + ": " + note.said + ": the point files play from frame 0; " +
                     (frontEnd == FrontEnd::Cli      ? "ept play --start-frame " + note.value
                      : frontEnd == FrontEnd::Python ? "play_to(..., start_frame=" + note.value + ")"
                                                     : "a start frame of " + note.value) +
                     " writes them back from there\n";
    }
    return lines;
}

}  // namespace app::words
