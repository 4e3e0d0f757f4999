// The words of a conversion's summary: what it counted and, when it was not whole, the files and
// objects it skipped or could not write, each with why.
#pragma once

#include <string>
#include <vector>

#include "app/jobs/obj_source_folder.h"
#include "app/problems/problem.h"
#include "app/words/front_end.h"

namespace app::words {

// "48 OBJ files, 48 point files written" (and the mesh objects, where each object is one).
std::string ConvertedCounts(double objFiles, std::optional<double> meshObjects, double pointFiles);

// "; skipped: a.obj (holds no objects); not written: ..." for the parts of a summary, or "".
std::string SkippedAndNotWritten(const std::vector<Problem>& parts);

// The sentence of a conversion's own problems (NoObjFiles, DialogNotOpened, NotAllConverted,
// UnnumberedPointFiles).
std::string ConvertSentence(const Problem& problem, FrontEnd frontEnd);

}  // namespace app::words
