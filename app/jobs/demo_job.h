// `ept demo`: the whole way from OBJ frames to played-back frames and a page that shows them, on an
// animation the host makes itself, so that it needs nothing of the user's. Each stage runs the job
// of its own command and answers what it made and how long it took.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/jobs/fill_job.h"
#include "app/jobs/obj_source_folder.h"
#include "app/jobs/play_job.h"
#include "app/jobs/view_job.h"
#include "app/problems/problem.h"

namespace app::jobs {

// Where the demo puts what it makes, and what it animates.
struct DemoPlan {
    std::string folder;
    std::string frames, cache, scene, played, page;  // in folder
    std::size_t points = 0;                          // of the flag
    std::size_t frameCount = 0;
};

// One stage done: its number (1 to 5, in the order the commands run), how long it took, and what
// it made (the part of its number).
struct DemoStage {
    int number = 0;
    double milliseconds = 0;
    std::size_t objFiles = 0;          // 1: the OBJ frames written
    Converted converted;               // 2
    std::optional<FilledTrack> track;  // 3, the scene saved
    PlayedTo played;                   // 4
    Viewed viewed;                     // 5
};

// Runs the demo in folder (made when missing; empty: a fresh one under the temporary folder): the
// plan is told once made, each stage as it is done. The plan, when every stage was done; else none,
// the failure in problems. The module must be started and complete.
std::optional<DemoPlan> Demo(const std::string& folder, Problems& problems,
                             const std::function<void(const DemoPlan&)>& planned,
                             const std::function<void(const DemoStage&)>& staged);

}  // namespace app::jobs
