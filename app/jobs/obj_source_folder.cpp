/*
 * Checks the source of a conversion, lists the OBJ files in it and sums up how the conversion
 * ended. CheckConvertRequest turns away sources of the wrong sort, ListObjSource sorts the
 * folder's names into those converted and those passed over for the case of their suffix, and
 * TellConverted sets the final verdict from the parts gathered. Each reports through the Problems
 * it is given.
 */
#include "app/jobs/obj_source_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/files/faults.h"
#include "app/formats/cache_formats.h"
#include "app/formats/filler_rules.h"
#include "app/jobs/folder_holds.h"
#include "app/services/folders.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// The parameter is an unsigned char because std::tolower is undefined for negative values, which a
// plain char of a non-ASCII name can have.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// A folder holding both OBJ and point files passes, since only a folder without OBJ files is taken
// for the wrong one. The suffix is tested for being empty first, as substr(1) throws on an empty
// string.
bool CheckConvertRequest(const std::string& source, const std::string& target, Problems& problems) {
    const FolderHolds holds = WhatFolderHolds(source);
    const std::string suffix = fs::path(source).extension().string();
    if (holds.objFiles == 0 && holds.pointFiles > 0)
        problems.Add({ProblemKind::ConvertOfPointFiles, Weight::BadRequest, source});
    else if (!suffix.empty() && ImportedCacheFormat(suffix.substr(1)))
        problems.Add(
            Problem(ProblemKind::ConvertOfCache, Weight::BadRequest, source).With(Name::Folder, target));
    else
        return true;
    return false;
}

std::optional<ObjSourceListing> ListObjSource(const std::string& source, Problems& problems) {
    std::error_code error;
    // Follows links, so a link to a folder is accepted as one.
    const fs::file_status status = fs::status(source, error);
    std::string unreadable;
    if (!fs::exists(status)) {
        problems.Add({ProblemKind::NoSuchFolder, Weight::Failure, source});
        return std::nullopt;
    }
    if (!fs::is_directory(status)) {
        problems.Add({ProblemKind::NotAFolder, Weight::Failure, source});
        return std::nullopt;
    }
    // The listing the module's converter walks, and its suffix rule, so that what is counted is what
    // it converts (".obj" has the suffix "obj" for it).
    std::vector<FolderEntry> entries;
    // Asked before the listing because it gives an error number that can be worded, whereas
    // ListFolder only tells that it failed.
    if (const int refusal = faults::ReadRefusal(source))
        unreadable = std::strerror(refusal);
    else if (!ListFolder(source, entries))
        unreadable = "cannot be listed";
    if (!unreadable.empty()) {
        problems.Add(Problem(ProblemKind::FolderUnreadable, Weight::Failure, source).Because(unreadable));
        return std::nullopt;
    }
    ObjSourceListing listing;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder || filler_rules::SuffixDot(entry.name) == std::string_view::npos) continue;
        const std::string suffix(filler_rules::SuffixOf(entry.name));
        // An exact match: "a.obj" is converted, "a.OBJ" goes to passedOver with the suffix as
        // written, and "a.txt" is dropped without a word.
        if (suffix == "obj")
            listing.converted.push_back(entry.name);
        else if (Lower(suffix) == "obj")
            listing.passedOver.push_back(
                Problem(ProblemKind::ObjSuffixCase, Weight::Failure, entry.name).With(Name::Suffix, suffix));
    }
    // Names passed over become parts of the failure only when nothing is left to convert.
    // Otherwise they go back in the listing, and telling them is up to the caller.
    if (listing.converted.empty()) {
        Problem none(ProblemKind::NoObjFiles, Weight::Failure, source);
        none.parts = listing.passedOver;
        problems.Add(std::move(none));
        return std::nullopt;
    }
    return listing;
}

void TellConverted(const std::string& source, Converted& converted, std::vector<Problem> parts,
                   Problems& problems) {
    // Decided before parts is moved into the summary below. A single part is enough to make the
    // conversion not whole, whatever the counts say.
    converted.whole = parts.empty();
    if (converted.whole) return;
    Problem summary = Problem(ProblemKind::NotAllConverted, Weight::Failure, source)
                          .With(Figure::ObjFiles, static_cast<double>(converted.objFiles))
                          .With(Figure::PointFiles, static_cast<double>(converted.written.size()));
    // Added only when objects were counted, so the summary never shows a made-up figure of 0.
    if (converted.meshObjects) summary.With(Figure::MeshObjects, static_cast<double>(*converted.meshObjects));
    summary.parts = std::move(parts);
    problems.Add(std::move(summary));
}

}  // namespace app::jobs
