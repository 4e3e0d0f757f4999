/*
 * Renders cache check reports as a table for people or as JSON for scripts. The single-folder
 * renderers do the work, and the overloads for several object folders wrap their results under a
 * shared heading or object. Verdict, and the playback flags of the report itself, feed both forms,
 * so table and JSON agree on the outcome. In the table, findings are first gathered by file name
 * and then joined to the rows; in the JSON they stay a separate list.
 */
#include "app/words/check_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/files/shown_name.h"
#include "app/words/findings.h"
#include "app/words/sentence.h"

namespace app::words {
namespace {

// Tied to the header row in RenderTable and to the column indexes that Table tests for alignment.
// Adding or moving a column means changing all three together.
constexpr std::size_t Columns = 6;
using Row = std::array<std::string, Columns>;

// Tests whether a value is there, not what it is: a count of 0 prints "0", and only a missing one
// prints "-".
template <class T>
std::string Optional(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "-";
}

// For every file, the names of the problems found with it, in the findings' order, each once: one
// pass over the findings, however many files they name.
std::unordered_map<std::string, std::vector<std::string_view>> ProblemsByFile(
    const cache_check::Report& report) {
    // The map owns its file names but keeps just views of the problem names, so the text KindName
    // returns has to outlive the map.
    std::unordered_map<std::string, std::vector<std::string_view>> problems;
    const auto note = [&](const std::string& file, std::string_view name) {
        std::vector<std::string_view>& names = problems[file];
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const Problem& finding : report.findings) {
        const std::string_view name = KindName(finding.kind);
        // A finding can have no file of its own and name files only through its parts. Without
        // this test such a finding would add an entry under the empty name.
        if (!finding.about.empty()) note(finding.about, name);
        for (const Problem& file : finding.parts) note(file.about, name);
    }
    return problems;
}

// A null pointer stands for a file without findings and gives an empty cell.
std::string Joined(const std::vector<std::string_view>* names) {
    std::string text;
    if (names)
        for (const std::string_view name : *names) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Works in two passes, because the padding of the first row depends on the widest cell of the
// last. A column whose widest cell is "points" is 6 wide, so a "52" in it gets 4 spaces in front.
std::string Table(const std::vector<Row>& rows) {
    std::array<std::size_t, Columns> width{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < Columns; ++c) width[c] = std::max(width[c], row[c].size());
    }
    std::string text;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < Columns; ++c) {
            const std::string pad(width[c] - row[c].size(), ' ');
            // Numbers right, names left; the last column needs no padding.
            const bool numeric = c != 2 && c != 5;
            if (c > 0) line += "  ";
            // When the findings cell is empty, the line would end in the separator, and the loop
            // below strips it.
            line += numeric ? pad + row[c] : row[c] + (c + 1 < Columns ? pad : "");
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

}  // namespace

// Findings that do not change playback are passed on as notes. The subtraction is unsigned, so
// ChangingFindings must count a subset of the findings.
std::string Verdict(const cache_check::Report& report) {
    return Verdict(report.Frames(), report.files.size(), report.ChangingFindings(),
                   report.findings.size() - report.ChangingFindings());
}

std::string RenderTable(const cache_check::Report& report, FrontEnd frontEnd) {
    std::string text = "folder " + ShownName(report.folder);
    if (report.meshPointCount) text += " (mesh: " + std::to_string(*report.meshPointCount) + " points)";
    text += "\n";
    // The headings are an ordinary first row, so they take part in the column widths.
    std::vector<Row> rows{{"frame", "number", "file", "points", "bytes", "findings"}};
    const auto problems = ProblemsByFile(report);
    for (const cache_check::PointFile& file : report.files) {
        // The lookup uses the raw name, as ProblemsByFile stored it from the findings. ShownName
        // is applied only to the cell, since looking up a name altered for display could miss its
        // findings.
        const auto found = problems.find(file.name);
        rows.push_back({Optional(file.frame), std::to_string(file.number), ShownName(file.name),
                        Optional(file.count), Optional(file.length),
                        Joined(found == problems.end() ? nullptr : &found->second)});
    }
    // Rows always holds the headings, so the test is on the files; otherwise an empty folder would
    // get a table of headings alone.
    if (!report.files.empty()) text += Table(rows);
    if (!report.ignored.empty()) {
        std::string names;
        for (const std::string& name : report.ignored) names += (names.empty() ? "" : ", ") + ShownName(name);
        text += std::to_string(report.ignored.size()) +
                (report.ignored.size() == 1 ? " other entry" : " other entries") +
                ", which the track filler skips: " + names + "\n";
    }
    // The mark and the blanks that replace it are both four characters wide, which keeps the
    // sentences lined up.
    if (!report.findings.empty()) {
        text += "\nfindings (! changes what plays):\n";
        for (const Problem& finding : report.findings)
            text +=
                std::string(finding.changesPlayback ? "  ! " : "    ") + Sentence(finding, frontEnd) + "\n";
    }
    text += "\nverdict: " + Verdict(report) + "\n";
    return text;
}

namespace {

nlohmann::ordered_json ReportJson(const cache_check::Report& report, FrontEnd frontEnd) {
    // In the order a person reads them, not sorted by key.
    using Json = nlohmann::ordered_json;
    // A missing value becomes null, so a script can tell it from 0 and the key is present either
    // way.
    auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    Json files = Json::array();
    for (const cache_check::PointFile& file : report.files) {
        files.push_back({{"name", file.name},
                         {"frame", optional(file.frame)},
                         {"number", file.number},
                         {"bytes", optional(file.length)},
                         {"points", optional(file.count)},
                         {"non_finite", file.nonFinite}});
    }
    Json findings = Json::array();
    for (const Problem& finding : report.findings) {
        // Files named by the finding's parts go into "files", while the finding's own goes into
        // "file", which is null when it has none. A script looking for all files concerned has to
        // read both.
        Json about = Json::array();
        for (const Problem& file : finding.parts) about.push_back(file.about);
        findings.push_back({{"problem", KindName(finding.kind)},
                            {"file", finding.about.empty() ? Json(nullptr) : Json(finding.about)},
                            {"files", about},
                            {"detail", FindingDetail(finding, frontEnd)},
                            {"changes_playback", finding.changesPlayback}});
    }
    // Names go in as the report holds them, without ShownName, which is for text that people read.
    return {{"folder", report.folder},
            {"mesh_points", optional(report.meshPointCount)},
            {"usual_points", optional(report.usualCount)},
            {"files", files},
            {"ignored", report.ignored},
            {"findings", findings},
            {"plays_as_expected", report.PlaysAsExpected()},
            {"verdict", Verdict(report)},
            {"exit_code", report.ExitCode()}};
}

// Names come from the disk and need not be UTF-8; they are shown, never refused.
std::string Dumped(const nlohmann::ordered_json& document) {
    // The replace handler is what keeps odd names from failing: with the library's default
    // handler, dump throws on a string that is not valid UTF-8.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string RenderJson(const cache_check::Report& report, FrontEnd frontEnd) {
    return Dumped(ReportJson(report, frontEnd));
}

// An empty list gives 0, as all_of holds for an empty range.
int ExitCode(const std::vector<cache_check::Report>& reports) {
    return std::all_of(reports.begin(), reports.end(),
                       [](const cache_check::Report& report) { return report.PlaysAsExpected(); })
               ? 0
               : 1;
}

std::string RenderTable(const std::string& folder, const std::vector<cache_check::Report>& reports,
                        FrontEnd frontEnd) {
    std::string text = ShownName(folder) + ": no point files, but " +
                       Counted(reports.size(), "object folder") +
                       " (as convert --all-objects writes them); each is checked\n";
    // Each report goes through the single-folder overload, with a blank line before it, and so
    // ends in its own verdict.
    for (const cache_check::Report& report : reports) text += "\n" + RenderTable(report, frontEnd);
    return text;
}

std::string RenderJson(const std::string& folder, const std::vector<cache_check::Report>& reports,
                       FrontEnd frontEnd) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Nests the JSON value rather than the text of RenderJson, which would put a quoted string in
    // the list. The whole document is dumped once at the end.
    for (const cache_check::Report& report : reports) list.push_back(ReportJson(report, frontEnd));
    const int exitCode = ExitCode(reports);
    return Dumped({{"folder", folder},
                   {"object_folders", list},
                   {"plays_as_expected", exitCode == 0},
                   {"exit_code", exitCode}});
}

}  // namespace app::words
