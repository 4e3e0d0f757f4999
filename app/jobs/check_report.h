// The folder report of cache_check for people (a table) and for scripts (JSON), the same in both.
#pragma once

#include <string>
#include <vector>

#include "app/jobs/cache_check.h"

namespace app::cache_check {

// The files as a table in play order, then the findings (marked "!" when they change what plays),
// then the verdict line. Ends with a newline.
std::string RenderTable(const Report& report);

// One JSON object: folder, mesh_points, usual_points, files, ignored, findings, plays_as_expected,
// verdict, exit_code. Ends with a newline.
std::string RenderJson(const Report& report);

// The findings that change what plays, as a job refused for them tells them: one line a kind of
// finding, naming its first file (folder joined with its name) and counting the others alike, and
// one line a finding about the folder as a whole; each "<file or folder>: <detail>". A folder of a
// thousand frames for another mesh is one problem, not a thousand; ept check lists every file.
std::vector<std::string> RefusalLines(const Report& report, const std::string& folder);

}  // namespace app::cache_check
