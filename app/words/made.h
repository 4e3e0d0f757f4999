// The lines of what a job made, as the front ends that print them show them.
#pragma once

#include <string>

#include "app/jobs/demo_job.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/obj_source_folder.h"
#include "app/jobs/play_job.h"
#include "app/jobs/view_job.h"
#include "app/jobs/write_report.h"
#include "app/services/registry.h"

namespace app::words {

// "<path>: 2000 points" for a point file written whole ("<path>: written" when its count cannot be
// read back).
std::string WrittenLine(const jobs::WrittenPointFile& file);

// "Flag: point-cache track from /cache: 24 keys, frames 0 to 23; the object has 1 point-cache track".
std::string FilledTrackLine(const jobs::FilledTrack& track);

// "<scene>: scene saved".
std::string SavedLine(const std::string& scene);

// A whole conversion's summary: "48 OBJ files, 48 point files written".
std::string ConvertedLine(const jobs::Converted& converted);

// "played 48 frames in 12.3 ms, 0.256 ms a frame; wrote 48 OBJ files of 1 animated object to play".
std::string PlayedLine(const jobs::PlayedTo& played, const jobs::PlayRequest& request);

// "<page>: view page, 48 frames of 2000 points at 30 frames a second, 1 MB; open it in a browser".
std::string ViewedLine(const jobs::Viewed& viewed);

// One line per registered plug-in, in the order of registration: kind, plug-in id, name.
std::string PluginLines(const std::vector<registry::PluginInfo>& plugins);

// The demo's lines: what it is about to do, each stage done (its number, title, time and what it
// made), and where to look at the end.
std::string DemoPlanLine(const jobs::DemoPlan& plan);
std::string DemoStageLine(const jobs::DemoStage& stage, const jobs::DemoPlan& plan);
std::string DemoEndLine(const jobs::DemoPlan& plan);

}  // namespace app::words
