// The folder report of cache_check for people (a table) and for scripts (JSON), the same in both.
#pragma once

#include <string>
#include <vector>

#include "app/playback/cache_check.h"
#include "app/words/front_end.h"

namespace app::words {

// The files as a table in play order, then the findings (marked "!" when they change what plays),
// then the verdict line. Ends with a newline.
std::string RenderTable(const cache_check::Report& report, FrontEnd frontEnd);

// One JSON object: folder, mesh_points, usual_points, files, ignored, findings, plays_as_expected,
// verdict, exit_code. Ends with a newline.
std::string RenderJson(const cache_check::Report& report, FrontEnd frontEnd);

// The reports of a folder's object folders, each as above, under one line that says so (the
// table), or as {"folder", "object_folders": [...], "plays_as_expected", "exit_code"} (JSON).
std::string RenderTable(const std::string& folder, const std::vector<cache_check::Report>& reports,
                        FrontEnd frontEnd);
std::string RenderJson(const std::string& folder, const std::vector<cache_check::Report>& reports,
                       FrontEnd frontEnd);
// 0 when every report plays as expected, else 1.
int ExitCode(const std::vector<cache_check::Report>& reports);

// The verdict line of the report.
std::string Verdict(const cache_check::Report& report);

}  // namespace app::words
