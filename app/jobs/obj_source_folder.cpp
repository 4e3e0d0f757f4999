#include "app/jobs/obj_source_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/files/faults.h"
#include "app/files/shown_name.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/write_report.h"
#include "app/services/folders.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ObjSuffix = "obj";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::optional<ObjSourceListing> ListObjSource(const std::string& source, std::ostream& err) {
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (!fs::exists(status)) {
        err << "ept: " << ShownName(source) << ": no such folder\n";
        return std::nullopt;
    }
    if (!fs::is_directory(status)) {
        err << "ept: " << ShownName(source) << ": is not a folder\n";
        return std::nullopt;
    }
    if (const int refusal = faults::ReadRefusal(source)) {
        err << "ept: " << ShownName(source) << ": cannot read the folder: " << std::strerror(refusal) << "\n";
        return std::nullopt;
    }
    // The listing the module's converter walks, so that what is counted is what it converts.
    std::vector<FolderEntry> entries;
    if (!ListFolder(source, entries)) {
        err << "ept: " << ShownName(source) << ": cannot be listed as a folder\n";
        return std::nullopt;
    }
    ObjSourceListing listing;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder || filler_rules::SuffixDot(entry.name) == std::string_view::npos) continue;
        const std::string_view suffix = filler_rules::SuffixOf(entry.name);
        if (suffix == ObjSuffix)
            listing.converted.push_back(entry.name);
        else if (Lower(std::string(suffix)) == ObjSuffix)
            listing.passedOver.emplace_back(entry.name, "suffix is " + std::string(suffix) + ", not obj");
    }
    return listing;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

Outcome TellConverted(const std::string& source, const std::vector<std::string>& written,
                      const std::string& counts, const std::vector<std::string>& skipped,
                      const std::vector<std::string>& failed, bool whole, std::ostream& out,
                      std::ostream& err) {
    for (const std::string& file : written) write_report::PrintWritten(out, file);
    std::string summary = counts;
    if (!skipped.empty()) summary += "; skipped: " + Joined(skipped);
    if (!failed.empty()) summary += "; not written: " + Joined(failed);
    if (whole)
        out << summary << "\n";
    else
        err << "ept: " << ShownName(source) << ": " << summary << "\n";
    return DoneIf(whole);
}

}  // namespace app::jobs
