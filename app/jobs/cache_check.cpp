/*
 * Works out how a folder's point files would play and reports what stands in the way. Analyze
 * sorts the folder's entries into point files and ignored names, puts the files that have keys
 * first in play order, and has each one's name and content examined. That pass fills in the counts
 * and numbers which CheckCounts and CheckNumbers then compare across files, so it must come before
 * them. Findings about one file gather in that file's own list and the rest in a folder list; they
 * are joined at the end, and the verdict and exit code are derived from the joined list.
 */
#include "app/jobs/cache_check.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <unordered_map>

#include "app/files/partial_files.h"
#include "app/formats/point_file.h"
#include "app/jobs/renumber_job.h"
#include "app/jobs/write_report.h"
#include "app/services/folders.h"
#include "app/services/module_contract.h"
#include "app/services/values.h"

namespace app::cache_check {
namespace {

// In bytes, so one chunk holds 16384 coordinates. It bounds the memory used for a file whose
// points the caller does not keep, whatever its length.
constexpr std::size_t ChunkSize = 64 * 1024;

// Only 1 takes the singular, so zero reads as "0 bytes".
std::string Counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Changes ASCII letters alone and leaves other bytes as they are, so UTF-8 names stay intact and
// the result does not depend on a locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

// Gives empty text when there is no suffix dot, and also when nothing follows the dot; HasSuffix
// tells the two apart.
std::string_view SuffixOf(std::string_view name) {
    const std::size_t dot = SuffixDot(name);
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool HasSuffix(std::string_view name) { return SuffixDot(name) != std::string_view::npos; }

// The number the filler gives a file, read as it reads it: the text after the last "_" of the name
// without its suffix (the whole name when there is none), by the host's decimal conversion.
struct NameNumber {
    int32_t number;
    std::u32string text;  // what the number was read from
    bool underscore;      // the name has a "_"
    bool plain;           // text is a sign and digits, nothing else, inside the 32-bit range
};

// For run_007.ept the stem is run_007, the text 007 and the number 7, and it is plain. For
// run_007b.ept the text is 007b, which is not plain because a letter follows the digits.
NameNumber NumberOfName(std::string_view name) {
    const std::size_t dot = SuffixDot(name);
    // Without a suffix dot, substr takes the whole name.
    const std::u32string stem = DecodeUtf8(name.substr(0, dot));
    const std::size_t underscore = stem.rfind(U'_');
    NameNumber result;
    result.underscore = underscore != std::u32string::npos;
    result.text = result.underscore ? stem.substr(underscore + 1) : stem;
    result.number = DecimalToInt32(result.text);
    // Steps over one leading sign. The digits are counted from after it, so a lone sign, or an
    // empty text as in run_.ept, is not plain.
    std::size_t i = !result.text.empty() && (result.text[0] == U'+' || result.text[0] == U'-') ? 1 : 0;
    const std::size_t digitsStart = i;
    while (i < result.text.size() && result.text[i] >= U'0' && result.text[i] <= U'9') ++i;
    result.plain = i == result.text.size() && i > digitsStart;
    if (result.plain) {
        // Saturated: the conversion's result does not give the digits back.
        std::size_t significant = result.text.find_first_not_of(U'0', digitsStart);
        // The text is nothing but zeros, so digits below comes out empty and the number has to be
        // 0.
        if (significant == std::u32string::npos) significant = result.text.size();
        const std::u32string digits = result.text.substr(significant);
        // Widened to 64 bits before negating, because the lowest 32-bit value has no positive
        // counterpart in 32 bits. Leading zeros are already cut from digits, so 007 compares as 7
        // with 7, while 99999999999 cannot match any 32-bit number and is not plain.
        const std::u32string given =
            DecodeUtf8(std::to_string(result.number < 0 ? -int64_t{result.number} : int64_t{result.number}));
        result.plain = digits.empty() ? result.number == 0 : digits == given;
    }
    return result;
}

// For a finding about one file. Its files list stays empty; AddAbout does the reverse, for
// findings about several files or none.
void Add(std::vector<Finding>& findings, Problem problem, const std::string& file, std::string detail,
         bool changesPlayback = true) {
    findings.push_back({problem, file, {}, std::move(detail), changesPlayback});
}

void AddAbout(std::vector<Finding>& findings, Problem problem, std::vector<std::string> files,
              std::string detail) {
    findings.push_back({problem, {}, std::move(files), std::move(detail), true});
}

// Notes the NaN and infinite values among count coordinates, the file's from `index` on. Counted
// without a branch, in blocks of a fixed size that the compiler turns into vector steps, so that
// looking at a frame costs less than reading it.
void NoteNonFinite(const void* coordinates, std::size_t count, uint64_t& index, PointFile& file,
                   uint64_t& firstNonFinite) {
    // A float with all its exponent bits set is infinite or NaN. The sign and fraction are not
    // looked at, so both signs and both kinds count alike.
    constexpr uint32_t Exponent = 0x7F800000u;
    constexpr std::size_t Block = 16;
    const auto* bytes = static_cast<const unsigned char*>(coordinates);
    // Copies the bits out instead of casting the pointer, since the buffer may hold EptPoint
    // values or raw 32-bit words.
    const auto bitsAt = [bytes](std::size_t i) {
        uint32_t bits;
        std::memcpy(&bits, bytes + 4 * i, 4);
        return bits;
    };
    std::size_t found = 0, i = 0;
    for (; i + Block <= count; i += Block) {
        uint32_t block[Block];
        std::memcpy(block, bytes + 4 * i, sizeof block);
        uint32_t hits = 0;
        for (const uint32_t bits : block) hits += (bits & Exponent) == Exponent;
        found += hits;
    }
    // The coordinates left after the last full block: of 35, the blocks take 32 and this loop 3.
    for (; i < count; ++i) found += (bitsAt(i) & Exponent) == Exponent;
    // Runs for the first call on a file that finds something, so this slower search happens at
    // most once per file. It must stand before nonFinite is raised below. The search needs no
    // bound, because found says there is a hit.
    if (found > 0 && file.nonFinite == 0) {
        std::size_t first = 0;
        while ((bitsAt(first) & Exponent) != Exponent) ++first;
        // Three coordinates make a point: with index 16384 and first 1, coordinate 16385 belongs
        // to point 5461.
        firstNonFinite = (index + first) / 3;
    }
    file.nonFinite += found;
    // Inspect's loop over chunks relies on this step to move forward and to end.
    index += count;
}

// Reads one point file the way the module's reader would, noting what makes it play differently;
// into place's room when it gives one.
void Inspect(const std::string& path, std::size_t fileIndex, PointFile& file, std::vector<Finding>& findings,
             const PointsPlace& place) {
    point_file::Reader input;
    std::string error;
    const bool opened = input.Open(path, error);
    // Taken over before the result is looked at, so the report keeps whatever was learned of a
    // file that failed to open.
    file.length = input.Length();
    file.count = input.Count();
    if (!opened) {
        Add(findings, Problem::Unreadable, file.name, error + ": its key writes nothing");
        return;
    }
    const uint64_t length = *file.length;
    if (!file.count) {
        Add(findings, Problem::NoCount, file.name,
            Counted(length, "byte", "bytes") +
                ", too short for its count: reads as no points, its key writes nothing");
        return;
    }
    const int32_t count = *file.count;
    if (count <= 0) {
        Add(findings, Problem::CountNotPositive, file.name,
            "count " + std::to_string(count) + ": reads as no points, its key writes nothing");
        return;
    }
    // For a count of 2 this is 28 bytes: 4 for the count and 12 for each point.
    const uint64_t needed = point_file::LengthOf(count);
    if (length < needed) {
        // A count of 2 in a file of 20 bytes announces 6 coordinates and holds 4, so 2 are missing
        // and one point is whole. The count is widened before the multiplication, which could
        // overflow 32 bits.
        const uint64_t missing = 3 * uint64_t(count) - point_file::CoordinatesIn(length);
        Add(findings, Problem::Truncated, file.name,
            "announces " + Counted(uint64_t(count), "point", "points") + ", holds " +
                std::to_string(point_file::PointsIn(length)) + ": " + Counted(length, "byte", "bytes") +
                " where its count of " + std::to_string(count) + " needs " + std::to_string(needed) + ": " +
                Counted(missing, "coordinate reads", "coordinates read") + " as 0");
    } else if (length > needed) {
        // Passed as false because bytes past the last point are not read, so playback stays the
        // same.
        Add(findings, Problem::TrailingBytes, file.name,
            Counted(length - needed, "byte", "bytes") + " after its last point, never read", false);
    }
    uint64_t index = 0, firstNonFinite = 0;
    // The caller is asked for room only when the file holds all its announced points. It may
    // answer null; that file, like a truncated one, is then looked at in chunks and not kept.
    EptPoint* kept = length >= needed && place ? place(fileIndex, count) : nullptr;
    if (kept) {
        if (!input.ReadPoints(kept, static_cast<std::size_t>(count), error)) {
            Add(findings, Problem::Unreadable, file.name, error + ": its key writes nothing");
            return;
        }
        NoteNonFinite(kept, 3 * static_cast<std::size_t>(count), index, file, firstNonFinite);
    }
    // Zero when the points were kept, which skips the loop below. Otherwise the smaller length
    // leaves out trailing bytes, and in a truncated file covers the coordinates that are there.
    const uint64_t values = kept ? 0 : point_file::CoordinatesIn(std::min(length, needed));
    // Nothing is allocated when there is nothing to read. The size is zero only in that case, so
    // the loop below cannot take empty chunks forever.
    std::vector<uint32_t> chunk(values > 0 ? ChunkSize / 4 : 0);
    while (index < values) {
        const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(values - index, chunk.size()));
        if (!input.ReadCoordinates(chunk.data(), take, error)) {
            Add(findings, Problem::Unreadable, file.name, error + ": its key writes nothing");
            return;
        }
        NoteNonFinite(chunk.data(), take, index, file, firstNonFinite);
    }
    // One finding for the file, however many coordinates are affected.
    if (file.nonFinite > 0) {
        Add(findings, Problem::NotFinite, file.name,
            Counted(file.nonFinite, "coordinate", "coordinates") + " NaN or infinite, the first in point " +
                std::to_string(firstNonFinite) + " (counting from 0)");
    }
}

// Counts of 0 or below and files without a count have no vote. Files holding 100, 120 and 120
// points give 120; with no votes the result is none.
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
        // Strictly greater, so an equally common count met later does not replace the earlier one.
        // The order of files, keys first, therefore matters.
        if (tally[*file.count] > most) {
            most = tally[*file.count];
            usual = file.count;
        }
    }
    return usual;
}

void CheckCounts(Report& report, std::vector<std::vector<Finding>>& byFile) {
    report.usualCount = UsualCount(report.files);
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const PointFile& file = report.files[i];
        if (!file.count || *file.count <= 0) continue;
        const std::string points = write_report::Counted(static_cast<std::size_t>(*file.count), "point");
        // usualCount has a value here, since a file that gets past the test above has voted in
        // UsualCount. A file can receive this finding and the mesh one below.
        if (*file.count != *report.usualCount) {
            Add(byFile[i], Problem::CountDiffersFromMost, file.name,
                points + " where most files hold " + std::to_string(*report.usualCount) +
                    ": on an object that fits the others, its key writes nothing");
        }
        if (report.meshPointCount && *file.count != *report.meshPointCount) {
            Add(byFile[i], Problem::CountDiffersFromMesh, file.name,
                points + " where the mesh has " + std::to_string(*report.meshPointCount) +
                    ": its key writes nothing");
        }
    }
}

// The file must have a key; frame is read without a test.
std::string Frame(const PointFile& file) { return "frame " + std::to_string(*file.frame); }

void CheckNumbers(Report& report, std::vector<Finding>& folderFindings) {
    // What plays: the files with keys, by number (the track's order already is).
    std::map<int32_t, std::vector<const PointFile*>> byNumber;
    for (const PointFile& file : report.files) {
        // Keeps pointers into report.files, which must not grow while this function runs. Files
        // without a key are left out, as they take no part in the order.
        if (file.frame) byNumber[file.number].push_back(&file);
    }
    for (auto& [number, files] : byNumber) {
        if (files.size() < 2) continue;
        // Puts files of one number in the order they play, so the detail can name the first and
        // then the followers.
        std::sort(files.begin(), files.end(), [](auto* a, auto* b) { return *a->frame < *b->frame; });
        std::string detail = "number " + std::to_string(number) + " repeats: " + files[0]->name +
                             " plays first (" + Frame(*files[0]) + ")";
        std::vector<std::string> names{files[0]->name};
        for (std::size_t i = 1; i < files.size(); ++i) {
            // Three files read as "a plays first (frame 0), b (frame 1), then c (frame 2)".
            detail +=
                (i + 1 == files.size() ? ", then " : ", ") + files[i]->name + " (" + Frame(*files[i]) + ")";
            names.push_back(files[i]->name);
        }
        AddAbout(folderFindings, Problem::NumberRepeats, names, detail);
    }
    // Two different numbers give a single step, with nothing to compare it to.
    if (byNumber.size() < 3) return;
    // A numbering is regular when at least half of its steps are one size; a bigger step in it is a gap.
    std::map<int64_t, std::size_t> steps;
    // Walks neighbouring numbers in rising order, as the map keeps them. Numbers 1, 2, 3, 7 give
    // step 1 twice and step 4 once. The difference is taken in 64 bits because two 32-bit numbers
    // can lie further apart than 32 bits hold.
    for (auto it = byNumber.begin(), next = std::next(it); next != byNumber.end(); ++it, ++next) {
        ++steps[int64_t{next->first} - it->first];
    }
    // Starts from the smallest step and changes only for a more frequent one, so a tie goes to the
    // smaller step.
    auto usual = steps.begin();
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        if (it->second > usual->second) usual = it;
    }
    // There is one step fewer than there are numbers. For 1, 2, 3, 7 the usual step has 2 of 3, so
    // the check goes on and reports the jump from 3 to 7. For 1, 2, 5, 9 no step reaches half and
    // no gap is reported.
    if (2 * usual->second < byNumber.size() - 1) return;
    const int64_t step = usual->first;
    for (auto it = byNumber.begin(), next = std::next(it); next != byNumber.end(); ++it, ++next) {
        const int64_t jump = int64_t{next->first} - it->first;
        if (jump <= step) continue;
        // When a number repeats, the files next to the jump are the last to play before it and the
        // first to play after it, which the two loops pick by frame.
        const PointFile* before = it->second.back();
        const PointFile* after = next->second.front();
        for (const PointFile* file : it->second) before = *file->frame > *before->frame ? file : before;
        for (const PointFile* file : next->second) after = *file->frame < *after->frame ? file : after;
        AddAbout(folderFindings, Problem::Gap, {before->name, after->name},
                 "numbers jump from " + std::to_string(it->first) + " to " + std::to_string(next->first) +
                     " where they go up by " + std::to_string(step) + ": " + before->name + " and " +
                     after->name + " play one frame apart (frames " + std::to_string(*before->frame) +
                     " and " + std::to_string(*after->frame) + "), so the motion jumps");
    }
}

}  // namespace

// There is no default branch, so an enumerator added without a case here comes out as "unknown".
const char* ProblemName(Problem problem) {
    switch (problem) {
        case Problem::NoPointFiles: return "no-point-files";
        case Problem::Unreadable: return "unreadable";
        case Problem::NoCount: return "no-count";
        case Problem::CountNotPositive: return "count-not-positive";
        case Problem::Truncated: return "truncated";
        case Problem::TrailingBytes: return "trailing-bytes";
        case Problem::NotFinite: return "not-finite";
        case Problem::CountDiffersFromMost: return "count-differs-from-most";
        case Problem::CountDiffersFromMesh: return "count-differs-from-mesh";
        case Problem::NumberRepeats: return "number-repeats";
        case Problem::NumberNotInName: return "number-not-in-name";
        case Problem::Gap: return "gap";
        case Problem::OtherCaseSuffix: return "other-case-suffix";
        case Problem::LeftOutOfTrack: return "left-out-of-track";
        case Problem::NotInFolder: return "not-in-folder";
        case Problem::LeftoverTemporary: return "leftover-temporary";
    }
    return "unknown";
}

// Findings that are mere notes, such as trailing bytes or leftover temporaries, do not spoil the
// answer, and a folder with those alone still exits with 0.
bool Report::PlaysAsExpected() const {
    return std::none_of(findings.begin(), findings.end(), [](const Finding& f) { return f.changesPlayback; });
}

int Report::ExitCode() const { return PlaysAsExpected() ? 0 : 1; }

std::string Report::Verdict() const {
    std::size_t frames = 0, changing = 0;
    // Files with a key, as against all the point files found; the two differ when the track leaves
    // some out.
    for (const PointFile& file : files) frames += file.frame ? 1 : 0;
    for (const Finding& finding : findings) changing += finding.changesPlayback ? 1 : 0;
    // Comes first, so an empty folder gets this verdict even when keys name files it does not
    // hold.
    if (files.empty()) return "nothing plays: the folder holds no point files";
    const std::string what = std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " from " +
                             std::to_string(files.size()) +
                             (files.size() == 1 ? " point file" : " point files");
    if (changing > 0) {
        return std::to_string(changing) + (changing == 1 ? " finding changes" : " findings change") +
               " what plays (" + what + ")";
    }
    // No finding changes playback at this point, so the whole list consists of notes.
    const std::size_t notes = findings.size();
    return "plays as expected: " + what +
           (notes == 0 ? "" : ", " + Counted(notes, "note that changes", "notes that change") + " nothing");
}

// The place of a name in playOrder is its frame. False comes back only when the folder cannot be
// listed, and out is then untouched; trouble with a single file becomes a finding instead.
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
    std::vector<Finding> folderFindings;

    // What the filler takes: files, not folders, whose suffix is exactly "ept".
    std::vector<std::string> taken;
    for (const FolderEntry& entry : entries) {
        const std::string_view suffix = SuffixOf(entry.name);
        // The comparison is exact, so walk_1.EPT falls through to the ignored names and gets a
        // finding below. Folders are ignored whatever they are called.
        if (!entry.isFolder && HasSuffix(entry.name) && suffix == PointFileSuffix) {
            taken.push_back(entry.name);
            continue;
        }
        report.ignored.push_back(entry.name);
        if (!entry.isFolder && HasSuffix(entry.name) && Lower(suffix) == PointFileSuffix) {
            Add(folderFindings, Problem::OtherCaseSuffix, entry.name,
                "suffix " + Quoted(suffix) + ": the track filler takes only " + Quoted(PointFileSuffix) +
                    " and skips it");
        }
    }

    // Maps a taken name to whether some key plays it; those still false after the loop over
    // playOrder are added without a frame.
    std::unordered_map<std::string, bool> inTrack;
    for (const std::string& name : taken) inTrack[name] = false;
    for (std::size_t j = 0; j < playOrder.size(); ++j) {
        auto it = inTrack.find(playOrder[j]);
        if (it == inTrack.end()) {
            Add(folderFindings, Problem::NotInFolder, playOrder[j],
                "the key at frame " + std::to_string(j) + " names it, but the folder does not hold it");
            continue;
        }
        it->second = true;
        // A name that playOrder holds twice gets two entries with their own frames, which
        // CheckNumbers then reports as a repeated number. The reference is good only until the
        // next entry is added.
        PointFile& file = report.files.emplace_back();
        file.name = playOrder[j];
        file.frame = static_cast<int32_t>(j);
    }
    for (const std::string& name : taken) {
        if (!inTrack[name]) report.files.emplace_back().name = name;
    }

    // Sized once report.files is complete. From here on the lists and files share one index, so
    // files must be neither added nor reordered.
    std::vector<std::vector<Finding>> byFile(report.files.size());
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        PointFile& file = report.files[i];
        if (!file.frame) Add(byFile[i], Problem::LeftOutOfTrack, file.name, "the track has no key for it");
        const NameNumber number = NumberOfName(file.name);
        file.number = number.number;
        // With a single file the number decides nothing.
        if (!number.plain) {
            Add(byFile[i], Problem::NumberNotInName, file.name,
                std::string(number.underscore ? "no plain number after its last \"_\""
                                              : "no \"_\" and no plain number") +
                    ": the track filler takes " + std::to_string(number.number) + " from " +
                    Quoted(EncodeUtf8(number.text)) +
                    (jobs::RenumberedName(file.name, 4)
                         ? "; ept renumber " + folder + " names it " + *jobs::RenumberedName(file.name, 4)
                         : std::string()),
                taken.size() > 1);
        }
        // The index passed on is the file's place in report.files, by which the caller's place
        // function can tell the files apart.
        Inspect(folder + "/" + file.name, i, file, byFile[i], place);
    }
    CheckCounts(report, byFile);
    CheckNumbers(report, folderFindings);
    if (taken.empty()) {
        AddAbout(folderFindings, Problem::NoPointFiles, {},
                 "no file with the suffix " + Quoted(PointFileSuffix) + ": the track filler makes no track");
    }
    // Hidden from every listing, so nothing else would ever tell of them.
    for (const PartialFile& partial : FindPartialFiles(folder)) {
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path serves as
        // the name.
        const std::string name = partial.path.substr(partial.path.rfind('/') + 1);
        const std::string writer = partial.writer ? "process " + std::to_string(*partial.writer) : "a writer";
        Add(folderFindings, Problem::LeftoverTemporary, name,
            partial.writerRunning
                ? "a file still being written by " + writer
                : "a temporary left by an interrupted write (" + writer +
                      ", no longer running): the next ept command that writes into this folder removes it",
            false);
    }
    // Findings about a file stay together, in the order of report.files, and those about the
    // folder follow.
    for (auto& findings : byFile) {
        report.findings.insert(report.findings.end(), findings.begin(), findings.end());
    }
    report.findings.insert(report.findings.end(), folderFindings.begin(), folderFindings.end());
    out = std::move(report);
    return true;
}

}  // namespace app::cache_check
