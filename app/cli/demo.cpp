// ept demo: the whole way from OBJ frames to played-back frames and a page that shows them, on an
// animation the host makes itself, so that it needs nothing of the user's. Each stage runs the code
// of its own command and says what it made and how long it took.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/cli/commands.h"
#include "app/jobs/convert_job.h"
#include "app/jobs/demo_flag.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/play_job.h"
#include "app/scene/scene_file.h"
#include "app/files/target_folder.h"
#include "app/jobs/view_job.h"
#include "app/jobs/write_report.h"

namespace app::cli {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder; empty after one line on standard error.
std::string FreshFolder() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "ept-demo-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) {
        std::cerr << "ept: " << pattern << ": cannot make a folder for the demo\n";
        return {};
    }
    return pattern;
}

// Runs one stage: its lines on out come after "N. title: ", with the time it took.
bool Stage(int number, const std::string& title, const std::function<bool(std::ostream&)>& stage) {
    std::ostringstream said;
    const auto start = std::chrono::steady_clock::now();
    const bool done = stage(said);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string text = said.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    std::cout << number << ". " << title << " (" << took << "): " << text << "\n" << std::flush;
    return done;
}

int RunDemo(const std::string& given) {
    const std::string folder =
        given.empty() ? FreshFolder() : fs::absolute(given).lexically_normal().string();
    if (folder.empty() || !MakeTargetFolder(folder, std::cerr)) return 1;
    const demo::FlagSize size;
    const std::string frames = (fs::path(folder) / "frames").string();
    const std::string cache = (fs::path(folder) / "cache").string();
    const std::string saved = (fs::path(folder) / "flag.eptscene").string();
    const std::string played = (fs::path(folder) / "play").string();
    const std::string page = (fs::path(folder) / "flag.html").string();
    std::cout << "ept demo: a flag of " << size.columns * size.rows << " points waving for " << size.frames
              << " frames, in " << folder << "\n";

    const bool done =
        Stage(1, "the host writes OBJ frames",
              [&](std::ostream& out) {
                  if (!MakeTargetFolder(frames, std::cerr) || !demo::WriteFlagFrames(size, frames, std::cerr))
                      return false;
                  out << write_report::Counted(size.frames, "OBJ file") << " in " << frames;
                  return true;
              }) &&
        Stage(2, "ept convert frames cache",
              [&](std::ostream& out) {
                  std::ostringstream lines;  // one per file: the summary is the last
                  const int result = jobs::Convert(frames, cache, lines, std::cerr);
                  std::string text = lines.str();
                  if (!text.empty()) text.pop_back();
                  out << text.substr(text.rfind('\n') + 1) << " in " << cache;
                  return result == 0;
              }) &&
        Stage(3, "ept fill frames/flag_0000.obj cache -o flag.eptscene",
              [&](std::ostream& out) {
                  const std::string first = (fs::path(frames) / "flag_0000.obj").string();
                  return WithScene(first, [&](EptDocument* document) {
                             jobs::FilledTrack made;
                             if (!jobs::FillTrack(document, {first, cache, std::nullopt}, made, std::cerr))
                                 return 1;
                             jobs::PrintFilledTrack(out, made);
                             std::string error;
                             if (!SaveScene(document, saved, error)) {
                                 std::cerr << "ept: " << error << "\n";
                                 return 1;
                             }
                             out << "   scene saved as " << saved;
                             return 0;
                         }) == 0;
              }) &&
        Stage(4, "ept play flag.eptscene --step 0.5 --out play",
              [&](std::ostream& out) {
                  jobs::PlayRequest request;
                  request.playback.scene = saved;
                  request.playback.step = 0.5;
                  request.outFolder = played;
                  return jobs::Play(request, out, std::cerr) == 0;
              }) &&
        Stage(5, "ept view flag.eptscene -o flag.html", [&](std::ostream& out) {
            jobs::ViewRequest request;
            request.playback.scene = saved;
            request.page = page;
            return jobs::View(request, out, std::cerr) == 0;
        });
    if (!done) return 1;
    std::cout << "Look at the result: open " << (fs::path(played) / "flag_0000.obj").string()
              << " (and the frames beside it) in any modelling package, or " << page << " in a browser.\n";
    return 0;
}

}  // namespace

Command AddDemo(CLI::App& ept) {
    struct Options {
        std::string folder;
        std::string modulePath;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "demo",
        "Show the whole way on an animation of the host's own: write a waving flag as OBJ frames, convert "
        "them "
        "to point files, fill a track, play it back to OBJ frames at half steps, and write a view page");
    command->add_option(
        "DIR", options->folder,
        "the folder for everything it makes (default: a fresh one under the temporary folder)");
    AddModuleOption(*command, options->modulePath);
    return {command, [options] {
                return WithModule(options->modulePath,
                                  [&](bool registered) { return registered ? RunDemo(options->folder) : 1; });
            }};
}

}  // namespace app::cli
