// The folder report of cache_check for people (a table) and for scripts (JSON), the same in both.
#pragma once

#include <string>

#include "app/playback/cache_check.h"
#include "app/words/front_end.h"

namespace app::words {

// The files as a table in play order, then the findings (marked "!" when they change what plays),
// then the verdict line. Ends with a newline.
std::string RenderTable(const cache_check::Report& report, FrontEnd frontEnd);

// One JSON object: folder, mesh_points, usual_points, files, ignored, findings, plays_as_expected,
// verdict, exit_code. Ends with a newline.
std::string RenderJson(const cache_check::Report& report, FrontEnd frontEnd);

// The verdict line of the report.
std::string Verdict(const cache_check::Report& report);

}  // namespace app::words
