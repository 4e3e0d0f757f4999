/*
 * Puts a finished report into words in three forms, without changing it: an aligned table with
 * findings and verdict, a JSON document, and short lines telling why a folder is refused. For the
 * table, ProblemsByFile gathers the problem names under each file name, Joined makes one cell of
 * them and Table pads the rows. The JSON keeps names as the report holds them, while the two text
 * forms pass them through ShownName. RefusalLines keeps only findings that change playback and
 * folds those of one problem about single files into one line.
 */
#include "app/jobs/check_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/files/shown_name.h"
#include "app/jobs/write_report.h"

namespace app::cache_check {
namespace {

// The header row, the rows built in RenderTable and the alignment test in Table all rely on this
// number and order of columns, so a new column means changing them together.
constexpr std::size_t Columns = 6;
using Row = std::array<std::string, Columns>;

template <class T>
std::string Optional(const std::optional<T>& value) {
    // Tests presence, not value: a count of 0 prints as "0", and only a missing one as "-".
    return value ? std::to_string(*value) : "-";
}

// For every file, the names of the problems found with it, in the findings' order, each once: one
// pass over the findings, however many files they name.
std::unordered_map<std::string, std::vector<const char*>> ProblemsByFile(const Report& report) {
    // Keyed by the name as the report holds it, not as shown, so RenderTable must look files up
    // before ShownName is applied.
    std::unordered_map<std::string, std::vector<const char*>> problems;
    const auto note = [&](const std::string& file, const char* name) {
        std::vector<const char*>& names = problems[file];
        // This compares pointers, not text, so a name stays single as long as ProblemName returns
        // the same pointer for the same problem.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const Finding& finding : report.findings) {
        const char* name = ProblemName(finding.problem);
        if (!finding.file.empty()) note(finding.file, name);
        // A finding about the whole folder still marks the rows of the files it lists.
        for (const std::string& file : finding.files) note(file, name);
    }
    return problems;
}

// Null stands for a file without findings and gives an empty cell.
std::string Joined(const std::vector<const char*>* names) {
    std::string text;
    if (names)
        for (const char* name : *names) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

std::string Table(const std::vector<Row>& rows) {
    // The braces start every width at 0, which the maximum below needs.
    std::array<std::size_t, Columns> width{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < Columns; ++c) width[c] = std::max(width[c], row[c].size());
    }
    std::string text;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < Columns; ++c) {
            // The subtraction cannot wrap, because each width is the maximum over these same rows.
            // With the header "frame" as the widest cell, the width is 5 and "12" gets 3 spaces in
            // front.
            const std::string pad(width[c] - row[c].size(), ' ');
            // Numbers right, names left; the last column needs no padding.
            const bool numeric = c != 2 && c != 5;
            // The gap is added even before an empty last cell, so a file without findings ends in
            // spaces, which the loop below strips.
            if (c > 0) line += "  ";
            line += numeric ? pad + row[c] : row[c] + (c + 1 < Columns ? pad : "");
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

}  // namespace

std::string RenderTable(const Report& report) {
    std::string text = "folder " + ShownName(report.folder);
    if (report.meshPointCount) text += " (mesh: " + std::to_string(*report.meshPointCount) + " points)";
    text += "\n";
    std::vector<Row> rows{{"frame", "number", "file", "points", "bytes", "findings"}};
    const auto problems = ProblemsByFile(report);
    for (const PointFile& file : report.files) {
        const auto found = problems.find(file.name);
        rows.push_back({Optional(file.frame), std::to_string(file.number), ShownName(file.name),
                        Optional(file.count), Optional(file.length),
                        Joined(found == problems.end() ? nullptr : &found->second)});
    }
    // With no files, rows holds only the header, and the table is left out.
    if (!report.files.empty()) text += Table(rows);
    if (!report.ignored.empty()) {
        std::string names;
        for (const std::string& name : report.ignored) names += (names.empty() ? "" : ", ") + ShownName(name);
        text += std::to_string(report.ignored.size()) +
                (report.ignored.size() == 1 ? " other entry" : " other entries") +
                ", which the track filler skips: " + names + "\n";
    }
    if (!report.findings.empty()) {
        text += "\nfindings (! changes what plays):\n";
        for (const Finding& finding : report.findings) {
            // Both markers are four characters wide, so the texts line up.
            text += std::string(finding.changesPlayback ? "  ! " : "    ") +
                    (finding.file.empty() ? "" : ShownName(finding.file) + ": ") + finding.detail + "\n";
        }
    }
    text += "\nverdict: " + report.Verdict() + "\n";
    return text;
}

std::string RenderJson(const Report& report) {
    // In the order a person reads them, not sorted by key.
    using Json = nlohmann::ordered_json;
    // Both branches are Json so that the conditional has one type; an absent value becomes null,
    // while 0 stays 0.
    auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    Json files = Json::array();
    for (const PointFile& file : report.files) {
        // The library makes an object of a braced list only when each element is a pair starting
        // with a string, so every entry here must keep that shape.
        files.push_back({{"name", file.name},
                         {"frame", optional(file.frame)},
                         {"number", file.number},
                         {"bytes", optional(file.length)},
                         {"points", optional(file.count)},
                         {"non_finite", file.nonFinite}});
    }
    Json findings = Json::array();
    for (const Finding& finding : report.findings) {
        findings.push_back({{"problem", ProblemName(finding.problem)},
                            {"file", finding.file.empty() ? Json(nullptr) : Json(finding.file)},
                            {"files", finding.files},
                            {"detail", finding.detail},
                            {"changes_playback", finding.changesPlayback}});
    }
    const Json document = {{"folder", report.folder},
                           {"mesh_points", optional(report.meshPointCount)},
                           {"usual_points", optional(report.usualCount)},
                           {"files", files},
                           {"ignored", report.ignored},
                           {"findings", findings},
                           {"plays_as_expected", report.PlaysAsExpected()},
                           {"verdict", report.Verdict()},
                           {"exit_code", report.ExitCode()}};
    // Names come from the disk and need not be UTF-8; they are shown, never refused.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::vector<std::string> RefusalLines(const Report& report, const std::string& folder) {
    // Counted in a first pass, because the first line of a kind already has to say how many others
    // follow.
    std::map<Problem, std::size_t> alike;
    for (const Finding& finding : report.findings)
        if (finding.changesPlayback && !finding.file.empty()) ++alike[finding.problem];
    std::vector<std::string> lines;
    for (const Finding& finding : report.findings) {
        if (!finding.changesPlayback) continue;
        if (finding.file.empty()) {
            lines.push_back(ShownName(folder) + ": " + finding.detail);
            continue;
        }
        // A reference, so that setting it to 0 below marks the kind as told. For three truncated
        // files it starts at 3, the first line mentions 2 others, and the next two findings are
        // skipped. Only the first one's detail is given.
        std::size_t& count = alike[finding.problem];
        if (count == 0) continue;  // told with the first of its kind
        lines.push_back(
            ShownName((std::filesystem::path(folder) / finding.file).string()) +
            (count > 1 ? " (and " + write_report::Counted(count - 1, "other file") + " alike)" : "") + ": " +
            finding.detail);
        count = 0;
    }
    return lines;
}

}  // namespace app::cache_check
