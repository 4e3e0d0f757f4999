#include "app/jobs/demo_job.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/files/absolute_path.h"
#include "app/files/shown_name.h"
#include "app/files/target_folder.h"
#include "app/jobs/convert_job.h"
#include "app/jobs/demo_flag.h"
#include "app/jobs/fill_job.h"
#include "app/jobs/play_job.h"
#include "app/jobs/view_job.h"
#include "app/jobs/write_report.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder; empty after one line on err.
std::string FreshFolder(std::ostream& err) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "ept-demo-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) {
        err << "ept: " << ShownName(pattern) << ": cannot make a folder for the demo\n";
        return {};
    }
    return pattern;
}

// Runs one stage: its lines come on out after "N. title: ", with the time it took.
bool Stage(std::ostream& out, int number, const std::string& title,
           const std::function<bool(std::ostream&)>& stage) {
    std::ostringstream said;
    const auto start = std::chrono::steady_clock::now();
    const bool done = stage(said);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string text = said.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    out << number << ". " << title << " (" << took << "): " << text << "\n" << std::flush;
    return done;
}

// Runs work on the scene file loaded, then frees it; false after one line on err when it cannot be
// loaded.
bool OnScene(const std::string& file, std::ostream& err, const std::function<bool(EptDocument*)>& work) {
    std::string error;
    EptDocument* document = LoadSceneInput(file, error);
    if (!document) {
        err << "ept: " << error << "\n";
        return false;
    }
    const bool done = work(document);
    scene::FreeDocument(document);
    return done;
}

}  // namespace

Outcome Demo(const std::string& given, std::ostream& out, std::ostream& err) {
    const std::string folder = given.empty() ? FreshFolder(err) : AbsolutePath(given);
    if (folder.empty() || !MakeTargetFolder(folder, err)) return Outcome::Failed;
    const demo::FlagSize size;
    const std::string frames = (fs::path(folder) / "frames").string();
    const std::string cache = (fs::path(folder) / "cache").string();
    const std::string saved = (fs::path(folder) / "flag.eptscene").string();
    const std::string played = (fs::path(folder) / "play").string();
    const std::string page = (fs::path(folder) / "flag.html").string();
    out << "ept demo: a flag of " << size.columns * size.rows << " points waving for " << size.frames
        << " frames, in " << folder << "\n";

    const bool done =
        Stage(out, 1, "the host writes OBJ frames",
              [&](std::ostream& said) {
                  if (!MakeTargetFolder(frames, err) || !demo::WriteFlagFrames(size, frames, err))
                      return false;
                  said << write_report::Counted(size.frames, "OBJ file") << " in " << frames;
                  return true;
              }) &&
        Stage(out, 2, "ept convert frames cache",
              [&](std::ostream& said) {
                  std::ostringstream lines;  // one per file: the summary is the last
                  const Outcome converted = Convert(frames, cache, lines, err);
                  std::string text = lines.str();
                  if (!text.empty()) text.pop_back();
                  said << text.substr(text.rfind('\n') + 1) << " in " << cache;
                  return converted == Outcome::Done;
              }) &&
        Stage(out, 3, "ept fill frames/flag_0000.obj cache -o flag.eptscene",
              [&](std::ostream& said) {
                  const std::string first = (fs::path(frames) / "flag_0000.obj").string();
                  return OnScene(first, err, [&](EptDocument* document) {
                      if (FillAndSave(document, {first, cache, std::nullopt}, saved, said, err) !=
                          Outcome::Done)
                          return false;
                      said << "   scene saved as " << saved;
                      return true;
                  });
              }) &&
        Stage(out, 4, "ept play flag.eptscene --step 0.5 --out play",
              [&](std::ostream& said) {
                  PlayRequest request;
                  request.playback.scene = saved;
                  request.playback.step = 0.5;
                  request.outFolder = played;
                  return OnScene(saved, err, [&](EptDocument* document) {
                      return Play(document, request, said, err).outcome == Outcome::Done;
                  });
              }) &&
        Stage(out, 5, "ept view flag.eptscene -o flag.html", [&](std::ostream& said) {
            ViewRequest request;
            request.playback.scene = saved;
            request.page = page;
            return OnScene(saved, err, [&](EptDocument* document) {
                return View(document, request, said, err).outcome == Outcome::Done;
            });
        });
    if (!done) return Outcome::Failed;
    out << "Look at the result: open " << (fs::path(played) / "flag_0000.obj").string()
        << " (and the frames beside it) in any modelling package, or " << page << " in a browser.\n";
    return Outcome::Done;
}

}  // namespace app::jobs
