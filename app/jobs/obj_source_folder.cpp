#include "app/jobs/obj_source_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/files/faults.h"
#include "app/formats/cache_formats.h"
#include "app/jobs/folder_holds.h"
#include "app/services/values.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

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
    std::vector<std::string> files;
    if (const int refusal = faults::ReadRefusal(source)) {
        unreadable = std::strerror(refusal);
    } else {
        fs::directory_iterator it(source, error);
        for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (!it->is_directory(ignored)) files.push_back(it->path().filename().string());
        }
        if (error) unreadable = error.message();
    }
    if (!unreadable.empty()) {
        problems.Add(Problem(ProblemKind::FolderUnreadable, Weight::Failure, source).Because(unreadable));
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    ObjSourceListing listing;
    for (const std::string& name : files) {
        const std::optional<std::string> suffix = PathSuffix(name);
        if (suffix == "obj")
            listing.converted.push_back(name);
        else if (suffix && Lower(*suffix) == "obj")
            listing.passedOver.push_back(
                Problem(ProblemKind::ObjSuffixCase, Weight::Failure, name).With(Name::Suffix, *suffix));
    }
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
    converted.whole = parts.empty();
    if (converted.whole) return;
    Problem summary = Problem(ProblemKind::NotAllConverted, Weight::Failure, source)
                          .With(Figure::ObjFiles, static_cast<double>(converted.objFiles))
                          .With(Figure::PointFiles, static_cast<double>(converted.written.size()));
    if (converted.meshObjects) summary.With(Figure::MeshObjects, static_cast<double>(*converted.meshObjects));
    summary.parts = std::move(parts);
    problems.Add(std::move(summary));
}

}  // namespace app::jobs
