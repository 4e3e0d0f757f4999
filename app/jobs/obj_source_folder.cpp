/*
 * Lists the OBJ files of a source folder and, after a conversion, reports how it ended.
 * ListObjSource sorts the names into those taken and those passed over; TellConverted prints the
 * written files and one summary line, using Joined for its lists. The functions share no state.
 */
#include "app/jobs/obj_source_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/files/faults.h"
#include "app/files/shown_name.h"
#include "app/jobs/write_report.h"
#include "app/services/values.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// The unsigned char parameter matters: tolower is undefined for the negative values a plain char
// can have.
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
    std::vector<std::string> files;
    fs::directory_iterator it(source, error);
    // A failed increment also makes the iterator equal to end, so the error has to be checked
    // after the loop to tell a broken listing from a complete one.
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        // An entry whose type cannot be determined counts as a file and stays in the list.
        std::error_code ignored;
        if (!it->is_directory(ignored)) files.push_back(it->path().filename().string());
    }
    if (error) {
        err << "ept: " << ShownName(source) << ": cannot read the folder: " << error.message() << "\n";
        return std::nullopt;
    }
    // Directory iteration has no defined order; sorting makes the listing repeatable.
    std::sort(files.begin(), files.end());
    ObjSourceListing listing;
    for (const std::string& name : files) {
        const std::optional<std::string> suffix = PathSuffix(name);
        // "a.obj" is taken, "a.OBJ" is passed over with a reason, and "a.txt" appears in neither
        // list.
        if (suffix == "obj")
            listing.converted.push_back(name);
        else if (suffix && Lower(*suffix) == "obj")
            listing.passedOver.emplace_back(name, "suffix is " + *suffix + ", not obj");
    }
    return listing;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The caller decides whole; the lists only shape the text. Written files go to out even when the
// summary goes to err.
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
