// The source folder of a conversion as a person counts its OBJ files: the ones the converter takes
// (suffix exactly "obj"), and those it passes over though their names end in ".obj" in some case;
// and what both conversions answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/write_report.h"
#include "app/problems/problem.h"

namespace app::jobs {

struct ObjSourceListing {
    std::vector<std::string> converted;  // file names, sorted
    std::vector<Problem> passedOver;     // each an ObjSuffixCase part, about its name
};

// The request's own check, before anything is loaded: a folder of point files and no OBJ files, or a
// cache file, given as the source (bad requests, which say what goes there).
bool CheckConvertRequest(const std::string& source, const std::string& target, Problems& problems);

// The folder's files as the host lists them for the module: links to folders count as folders.
// None after its failure in problems when source is missing, no folder or cannot be read, and when
// it holds no file the converter takes (NoObjFiles, with the files passed over).
std::optional<ObjSourceListing> ListObjSource(const std::string& source, Problems& problems);

// What a conversion wrote, and what it counted.
struct Converted {
    std::vector<WrittenPointFile> written;
    std::size_t objFiles = 0;                // the source's, those passed over included
    std::optional<std::size_t> meshObjects;  // the objects exported, where each object is one
    bool whole = false;                      // every OBJ file (or object) gave its point file
};

// The end of a conversion of source: whole when no part was skipped or not written; else a
// NotAllConverted failure in problems that counts what was written and sums up the parts.
void TellConverted(const std::string& source, Converted& converted, std::vector<Problem> parts,
                   Problems& problems);

}  // namespace app::jobs
