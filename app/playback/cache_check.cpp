/*
 * Compares a folder of point files with the play order of a track and collects what would make the
 * playback differ from what the files suggest. `Analyze` drives it: it lists the folder, sorts out
 * the files the filler takes, puts them in play order, then checks each one's name and content.
 * The checks across files come after that, as they read the counts and numbers the checks of
 * single files left in the report. Findings gather in one list per file and one for the folder,
 * joined at the end. `RefusalFindings` later condenses a finished report into problems for a
 * caller that refuses the folder.
 */
#include "app/playback/cache_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "app/files/partial_files.h"
#include "app/formats/filler_rules.h"
#include "app/formats/point_file.h"
#include "app/services/folders.h"

namespace app::cache_check {
namespace {

// In bytes: the buffer for coordinates holds 64 * 1024 / 4 = 16384 values.
constexpr std::size_t ChunkSize = 64 * 1024;

// The width ept renumber pads numbers to by default, which a finding names.
constexpr std::size_t RenumberWidth = 4;

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

// Findings start as warnings, and `RefusalFindings` gives its copies another weight. Those with
// `changesPlayback` false stay in the report but do not count against `PlaysAsExpected`. An empty
// file name marks a finding about the folder as a whole, which `RefusalFindings` relies on.
Problem Finding(ProblemKind kind, const std::string& file, bool changesPlayback = true) {
    Problem finding(kind, Weight::Warning, file);
    finding.changesPlayback = changesPlayback;
    return finding;
}

// A file a folder's finding is about, with the frame it plays at.
Problem FileAt(const PointFile& file) {
    return Problem(ProblemKind::NumberRepeats, Weight::Warning, file.name).With(Figure::Frame, *file.frame);
}

// The name ept renumber gives a file named NAME<digits>.ept, for which renumbering helps.
std::optional<std::string> RenumberedName(std::string_view name) {
    if (!filler_rules::TakesFile(name)) return std::nullopt;
    const std::optional<filler_rules::StemNumber> number =
        filler_rules::NumberEndingStem(filler_rules::StemOf(name), true);
    // No new name where the underscore is there already, as in wave_12.ept, or where nothing
    // stands before the digits, as in 12.ept.
    if (!number || number->underscore || number->name.empty()) return std::nullopt;
    return filler_rules::NumberedFileName(number->name, number->digits, RenumberWidth,
                                          filler_rules::PointFileSuffix);
}

// Notes the NaN and infinite values among count coordinates, the file's from `index` on. Counted
// four lanes at a time without a branch, written out as vectors because the compiler vectorises
// neither a plain loop nor a blocked one at both -O2 and -O3: looking at a frame then costs a
// tenth of reading it.
void NoteNonFinite(const void* coordinates, std::size_t count, uint64_t& index, PointFile& file,
                   uint64_t& firstNonFinite) {
    // The exponent bits of a 32-bit float. They are all set for NaN and the infinities and for no
    // finite value, so one mask and compare finds both.
    constexpr uint32_t Exponent = 0x7F800000u;
    using Lanes = int32_t __attribute__((vector_size(16)));
    // Values taken per round: two vectors of 16 bytes hold 2 * 16 / 4 = 8.
    constexpr std::size_t Step = 2 * sizeof(Lanes) / sizeof(uint32_t);
    const Lanes exponent = {int32_t{Exponent}, int32_t{Exponent}, int32_t{Exponent}, int32_t{Exponent}};
    const auto* bytes = static_cast<const unsigned char*>(coordinates);
    // Copies the bits out, as the buffer may hold points or plain integers: reading it through a
    // pointer of another type would break the aliasing rules.
    const auto bitsAt = [bytes](std::size_t i) {
        uint32_t bits;
        std::memcpy(&bits, bytes + 4 * i, 4);
        return bits;
    };
    // A lane's comparison gives -1 where it holds: subtracting counts.
    Lanes low = {}, high = {};
    std::size_t i = 0;
    for (; i + Step <= count; i += Step) {
        Lanes first, second;
        std::memcpy(&first, bytes + 4 * i, sizeof first);
        std::memcpy(&second, bytes + 4 * i + sizeof first, sizeof second);
        low -= (first & exponent) == exponent;
        high -= (second & exponent) == exponent;
    }
    low += high;
    std::size_t found = 0;
    for (int lane = 0; lane < 4; ++lane) found += static_cast<uint32_t>(low[lane]);
    // The values left after the last full round of eight: of 30 values, 24 went through the
    // vectors and 6 are counted here.
    for (; i < count; ++i) found += (bitsAt(i) & Exponent) == Exponent;
    // Looks for the place only once per file, on the first call that finds something. This has to
    // come before `nonFinite` grows below, or the test would never hold.
    if (found > 0 && file.nonFinite == 0) {
        std::size_t first = 0;
        while ((bitsAt(first) & Exponent) != Exponent) ++first;
        // Three coordinates make a point, counted from 0. `index` brings in the earlier chunks,
        // whose size is no multiple of 3: the value at 2 in the second chunk is coordinate 16384 +
        // 2 = 16386, thus of point 5462.
        firstNonFinite = (index + first) / 3;
    }
    file.nonFinite += found;
    index += count;
}

// Reads one point file the way the module's reader would, noting what makes it play differently;
// into place's room when it gives one.
void Inspect(const std::string& path, std::size_t fileIndex, PointFile& file, std::vector<Problem>& findings,
             const PointsPlace& place) {
    point_file::Reader input;
    std::string error;
    const bool opened = input.Open(path, error);
    // Length and count are noted before the result of opening is looked at, so the report keeps
    // whatever the reader learned of a file that failed.
    file.length = input.Length();
    file.count = input.Count();
    if (!opened) {
        findings.push_back(Finding(ProblemKind::Unreadable, file.name).Because(error));
        return;
    }
    const uint64_t length = *file.length;
    if (!file.count) {
        findings.push_back(Finding(ProblemKind::NoCount, file.name).With(Figure::Bytes, length));
        return;
    }
    const int32_t count = *file.count;
    // A count of zero or less ends the inspection here, so the sizes below are worked out from a
    // positive count.
    if (count <= 0) {
        findings.push_back(
            Finding(ProblemKind::CountNotPositive, file.name).With(Figure::PointsAnnounced, count));
        return;
    }
    const uint64_t needed = point_file::LengthOf(count);
    if (length < needed) {
        // The missing coordinates are those announced less those held: 100 points need 300, so a
        // file holding 250 lacks 50. The count is widened to 64 bits first, as three times a large
        // count does not fit in 32.
        findings.push_back(
            Finding(ProblemKind::Truncated, file.name)
                .With(Figure::PointsAnnounced, count)
                .With(Figure::PointsHeld, point_file::PointsIn(length))
                .With(Figure::Bytes, length)
                .With(Figure::BytesNeeded, needed)
                .With(Figure::Coordinates, 3 * uint64_t(count) - point_file::CoordinatesIn(length)));
    } else if (length > needed) {
        // Bytes past the announced points are reported but marked as not changing the playback.
        findings.push_back(
            Finding(ProblemKind::TrailingBytes, file.name, false).With(Figure::Bytes, length - needed));
    }
    uint64_t index = 0, firstNonFinite = 0;
    // Room is asked for only when the file holds all its points, so a truncated file never reaches
    // `place`. Without a `place`, or when it returns null, the file is read in chunks below
    // instead.
    EptPoint* kept = length >= needed && place ? place(fileIndex, count) : nullptr;
    if (kept) {
        if (!input.ReadPoints(kept, static_cast<std::size_t>(count), error)) {
            findings.push_back(Finding(ProblemKind::Unreadable, file.name).Because(error));
            return;
        }
        NoteNonFinite(kept, 3 * static_cast<std::size_t>(count), index, file, firstNonFinite);
    }
    // Zero when the points were already read into the caller's room, which skips the loop.
    // Otherwise it stops at the shorter of the two lengths: a truncated file has the coordinates
    // it holds checked, and trailing bytes are not taken for coordinates.
    const uint64_t values = kept ? 0 : point_file::CoordinatesIn(std::min(length, needed));
    std::vector<uint32_t> chunk(values > 0 ? ChunkSize / 4 : 0);
    while (index < values) {
        // The last chunk may be short: 5462 points are 16386 values, read as 16384 and then 2.
        // `NoteNonFinite` moves `index` on by what was taken, which ends the loop.
        const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(values - index, chunk.size()));
        if (!input.ReadCoordinates(chunk.data(), take, error)) {
            findings.push_back(Finding(ProblemKind::Unreadable, file.name).Because(error));
            return;
        }
        NoteNonFinite(chunk.data(), take, index, file, firstNonFinite);
    }
    if (file.nonFinite > 0) {
        findings.push_back(Finding(ProblemKind::NotFinite, file.name)
                               .With(Figure::Coordinates, file.nonFinite)
                               .With(Figure::Point, firstNonFinite));
    }
}

// The count that most files announce, leaving out files with no count or one that is not positive;
// none when no file is left.
std::optional<int32_t> UsualCount(const std::vector<PointFile>& files) {
    std::map<int32_t, std::size_t> tally;
    for (const PointFile& file : files) {
        if (file.count && *file.count > 0) ++tally[*file.count];
    }
    std::optional<int32_t> usual;
    std::size_t most = 0;
    // Ties go to the count of the file that plays first.
    for (const PointFile& file : files) {
        if (!file.count || *file.count <= 0) continue;
        // Only a strictly larger tally replaces the choice: for counts 10, 20, 20, 10 in play
        // order both tally 2, and 10 stays.
        if (tally[*file.count] > most) {
            most = tally[*file.count];
            usual = file.count;
        }
    }
    return usual;
}

void CheckCounts(Report& report, std::vector<std::vector<Problem>>& byFile) {
    report.usualCount = UsualCount(report.files);
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const PointFile& file = report.files[i];
        if (!file.count || *file.count <= 0) continue;
        // `usualCount` holds a value here, since this file itself has a positive count and so took
        // part in the tally.
        if (*file.count != *report.usualCount) {
            byFile[i].push_back(Finding(ProblemKind::CountDiffersFromMost, file.name)
                                    .With(Figure::PointsAnnounced, *file.count)
                                    .With(Figure::UsualPoints, *report.usualCount));
        }
        if (report.meshPointCount && *file.count != *report.meshPointCount) {
            byFile[i].push_back(Finding(ProblemKind::CountDiffersFromMesh, file.name)
                                    .With(Figure::PointsAnnounced, *file.count)
                                    .With(Figure::MeshPoints, *report.meshPointCount));
        }
    }
}

// Looks for repeated numbers and for gaps in the numbering. It needs the numbers `CheckName`
// stored, so it runs after that has seen every file.
void CheckNumbers(Report& report, std::vector<Problem>& folderFindings) {
    // What plays: the files with keys, by number (the track's order already is).
    std::map<int32_t, std::vector<const PointFile*>> byNumber;
    // Files without a key are left out, as they neither repeat a number in the playback nor fill a
    // gap in it.
    for (const PointFile& file : report.files) {
        if (file.frame) byNumber[file.number].push_back(&file);
    }
    for (auto& [number, files] : byNumber) {
        if (files.size() < 2) continue;
        // Puts the files of one number in the order they play, so that the parts of the finding
        // read in that order.
        std::sort(files.begin(), files.end(), [](auto* a, auto* b) { return *a->frame < *b->frame; });
        Problem repeats = Finding(ProblemKind::NumberRepeats, {}).With(Figure::Number, number);
        for (const PointFile* file : files) repeats.parts.push_back(FileAt(*file));
        folderFindings.push_back(std::move(repeats));
    }
    // Fewer than three different numbers give at most one step, too little to tell a usual step
    // from a gap.
    if (byNumber.size() < 3) return;
    // A numbering is regular when at least half of its steps are one size; a bigger step in it is a gap.
    std::map<int64_t, std::size_t> steps;
    for (auto it = byNumber.begin(), next = std::next(it); next != byNumber.end(); ++it, ++next) {
        // Taken in 64 bits, as the distance between two 32-bit numbers can be more than 32 bits
        // hold.
        ++steps[int64_t{next->first} - it->first];
    }
    auto usual = steps.begin();
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        // The map runs from the smallest step up and a tie does not replace the choice, so among
        // equally frequent steps the smallest is the usual one.
        if (it->second > usual->second) usual = it;
    }
    // There is one step fewer than there are numbers. For 1, 2, 3, 7, 8 the step 1 occurs 3 times
    // out of 4, so the numbering is regular and the jump from 3 to 7 is a gap. For 1, 2, 4, 7 each
    // step occurs once out of 3, and nothing is reported.
    if (2 * usual->second < byNumber.size() - 1) return;
    const int64_t step = usual->first;
    for (auto it = byNumber.begin(), next = std::next(it); next != byNumber.end(); ++it, ++next) {
        const int64_t jump = int64_t{next->first} - it->first;
        if (jump <= step) continue;
        // When a number repeats, the gap is shown between the last file played with the lower
        // number and the first with the higher.
        const PointFile* before = it->second.back();
        const PointFile* after = next->second.front();
        for (const PointFile* file : it->second) before = *file->frame > *before->frame ? file : before;
        for (const PointFile* file : next->second) after = *file->frame < *after->frame ? file : after;
        Problem gap = Finding(ProblemKind::Gap, {})
                          .With(Figure::From, it->first)
                          .With(Figure::To, next->first)
                          .With(Figure::StepBy, static_cast<double>(step));
        gap.parts = {FileAt(*before), FileAt(*after)};
        folderFindings.push_back(std::move(gap));
    }
}

// What the filler takes: files, not folders, whose suffix is exactly "ept"; the other entries are
// ignored, and one meant for it in another case is a finding.
std::vector<std::string> TakenFiles(const std::vector<FolderEntry>& entries, Report& report,
                                    std::vector<Problem>& folderFindings) {
    std::vector<std::string> taken;
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder && filler_rules::TakesFile(entry.name)) {
            taken.push_back(entry.name);
            continue;
        }
        // Folders and files of other kinds are listed as ignored without a finding. A file such as
        // wave_1.EPT gets both, since its suffix differs from the filler's in case alone.
        report.ignored.push_back(entry.name);
        const std::string_view suffix = filler_rules::SuffixOf(entry.name);
        if (!entry.isFolder && filler_rules::SuffixDot(entry.name) != std::string_view::npos &&
            Lower(suffix) == filler_rules::PointFileSuffix) {
            folderFindings.push_back(
                Finding(ProblemKind::OtherCaseSuffix, entry.name).With(Name::Suffix, std::string(suffix)));
        }
    }
    return taken;
}

// The report's files: the track's, in play order, then those it has no key for.
void PlaceFiles(const std::vector<std::string>& taken, const std::vector<std::string>& playOrder,
                Report& report, std::vector<Problem>& folderFindings) {
    // Whether the track has a key for each taken file. All start as false, and those still false
    // at the end are added without a frame.
    std::unordered_map<std::string, bool> inTrack;
    for (const std::string& name : taken) inTrack[name] = false;
    for (std::size_t j = 0; j < playOrder.size(); ++j) {
        auto it = inTrack.find(playOrder[j]);
        if (it == inTrack.end()) {
            // The frame is the place in the play order, and a missing file still uses up its
            // place: if the second of three is gone, the others keep frames 0 and 2.
            folderFindings.push_back(
                Finding(ProblemKind::NotInFolder, playOrder[j]).With(Figure::Frame, static_cast<double>(j)));
            continue;
        }
        it->second = true;
        PointFile& file = report.files.emplace_back();
        file.name = playOrder[j];
        file.frame = static_cast<int32_t>(j);
    }
    for (const std::string& name : taken) {
        if (!inTrack[name]) report.files.emplace_back().name = name;
    }
}

// A file's name as the filler reads its number; a name without a plain number matters only when
// there are other files to order it among.
void CheckName(const std::string& folder, PointFile& file, bool alone, std::vector<Problem>& findings) {
    if (!file.frame) findings.push_back(Finding(ProblemKind::LeftOutOfTrack, file.name));
    const filler_rules::FileNumber number = filler_rules::NumberOf(file.name);
    // Stored even when the name has no plain number, because `CheckNumbers` groups the files by
    // the number the filler would read.
    file.number = number.number;
    if (number.plain) return;
    Problem unnumbered = Finding(ProblemKind::NumberNotInName, file.name, !alone)
                             .With(Figure::Number, number.number)
                             .With(Figure::Underscore, number.underscore)
                             .With(Name::Text, std::string(number.text));
    // The new name and the folder are added only where renumbering would help; otherwise the
    // finding stands without a suggestion.
    if (const std::optional<std::string> renamed = RenumberedName(file.name))
        unnumbered.With(Name::NewName, *renamed).With(Name::Folder, folder);
    findings.push_back(std::move(unnumbered));
}

// Hidden from every listing, so nothing else would ever tell of them.
void CheckLeftovers(const std::string& folder, std::vector<Problem>& folderFindings) {
    for (const PartialFile& partial : FindPartialFiles(folder)) {
        // Keeps the part after the last slash. For a path without one, `rfind` gives `npos`, which
        // wraps to 0 when 1 is added, so the whole path stays.
        Problem leftover =
            Finding(ProblemKind::LeftoverTemporary, partial.path.substr(partial.path.rfind('/') + 1), false)
                .With(Figure::Running, partial.writerRunning);
        if (partial.writer) leftover.With(Figure::Writer, *partial.writer);
        folderFindings.push_back(std::move(leftover));
    }
}

}  // namespace

bool Report::PlaysAsExpected() const { return ChangingFindings() == 0; }

int Report::ExitCode() const { return PlaysAsExpected() ? 0 : 1; }

// Counts files with a key. Track entries missing from the folder are not among the files, so this
// can be less than the length of the play order.
std::size_t Report::Frames() const {
    return std::count_if(files.begin(), files.end(),
                         [](const PointFile& file) { return file.frame.has_value(); });
}

std::size_t Report::ChangingFindings() const {
    return std::count_if(findings.begin(), findings.end(),
                         [](const Problem& finding) { return finding.changesPlayback; });
}

// Keeps the findings that change the playback and merges those about single files by kind, so that
// a folder full of the same trouble gives one problem. Findings about the whole folder are kept
// one by one.
std::vector<Problem> RefusalFindings(const Report& report, const std::string& folder, Weight weight) {
    std::map<ProblemKind, std::size_t> alike;
    for (const Problem& finding : report.findings)
        if (finding.changesPlayback && !finding.about.empty()) ++alike[finding.kind];
    std::vector<Problem> refusals;
    for (const Problem& finding : report.findings) {
        if (!finding.changesPlayback) continue;
        Problem refusal = finding;
        refusal.weight = weight;
        if (finding.about.empty()) {
            refusal.about = folder;
            refusals.push_back(std::move(refusal));
            continue;
        }
        std::size_t& count = alike[finding.kind];
        if (count == 0) continue;  // told with the first of its kind
        refusal.about = (std::filesystem::path(folder) / finding.about).string();
        // The first finding speaks for the rest: five truncated files give one refusal, naming the
        // first and counting 4 more alike.
        if (count > 1) refusal.With(Figure::FilesAlike, static_cast<double>(count - 1));
        refusals.push_back(std::move(refusal));
        // Zero marks the kind as told, which makes the test above skip its later findings.
        count = 0;
    }
    return refusals;
}

// Returns false with `error` set, leaving `out` as it was, when the folder cannot be listed.
// Trouble with single files does not fail the call but becomes findings. The report is built aside
// and moved to `out` at the end.
bool Analyze(const std::string& folder, const std::vector<std::string>& playOrder,
             std::optional<int32_t> meshPointCount, Report& out, std::string& error,
             const PointsPlace& place) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        error = "cannot be listed as a folder";
        return false;
    }
    Report report;
    report.folder = folder;
    report.meshPointCount = meshPointCount;
    std::vector<Problem> folderFindings;
    const std::vector<std::string> taken = TakenFiles(entries, report, folderFindings);
    PlaceFiles(taken, playOrder, report, folderFindings);
    // One list per entry of `report.files`, under the same index, so it is sized once `PlaceFiles`
    // has added them all.
    std::vector<std::vector<Problem>> byFile(report.files.size());
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        CheckName(folder, report.files[i], taken.size() < 2, byFile[i]);
        // `place` gets the index in `report.files`, not the frame: the two part once a file of the
        // track is missing from the folder, as the later files then move up.
        Inspect(folder + "/" + report.files[i].name, i, report.files[i], byFile[i], place);
    }
    CheckCounts(report, byFile);
    CheckNumbers(report, folderFindings);
    if (taken.empty()) folderFindings.push_back(Finding(ProblemKind::NoPointFiles, {}));
    CheckLeftovers(folder, folderFindings);
    // Findings about files come first, in the order of `report.files`, then those about the
    // folder. `RefusalFindings` depends on this order for which file it names first.
    for (auto& findings : byFile)
        report.findings.insert(report.findings.end(), findings.begin(), findings.end());
    report.findings.insert(report.findings.end(), folderFindings.begin(), folderFindings.end());
    out = std::move(report);
    return true;
}

}  // namespace app::cache_check
