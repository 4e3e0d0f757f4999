/*
 * Runs the tool's steps on a small generated animation: write OBJ frames, convert them to point
 * files, fill and save a scene, play it, and make a page of it. Demo settles the paths in a plan
 * and announces it, then chains the five stages with &&, so the first failure ends the run. Stages
 * hand their work on through files in the plan's folder, while Stage times each one and passes on
 * its figures.
 */
#include "app/jobs/demo_job.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/files/absolute_path.h"
#include "app/files/target_folder.h"
#include "app/jobs/convert_job.h"
#include "app/jobs/demo_flag.h"
#include "app/scene/owned_document.h"
#include "app/scene/scene_input.h"

namespace app::jobs {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder; empty after its problem.
std::string FreshFolder(Problems& problems) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "ept-demo-XXXXXX").string();
    // The error is tested first, because without a temporary folder the pattern would be relative
    // and the folder would land in the current one. mkdtemp replaces the six X in place, so
    // pattern then holds the real name.
    if (!error && mkdtemp(pattern.data())) return pattern;
    problems.Add({ProblemKind::DemoFolderNotMade, Weight::Failure, pattern});
    return {};
}

// Runs one stage, timed, and tells it when it was done; false when it was not.
bool Stage(int number, const std::function<void(const DemoStage&)>& staged,
           const std::function<bool(DemoStage&)>& stage) {
    DemoStage done;
    done.number = number;
    const auto start = std::chrono::steady_clock::now();
    const bool whole = stage(done);
    done.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A failed stage is not announced; its caller learns of it from the return value and the
    // problems.
    if (whole) staged(done);
    return whole;
}

// Runs work on the scene file loaded, then frees it; false after its problem when it cannot be
// loaded.
bool OnScene(const std::string& file, Problems& problems, const std::function<bool(EptDocument*)>& work) {
    // The document is freed on return, so work must not keep the pointer.
    const scene::OwnedDocument document = LoadSceneInput(file, problems);
    return document && work(document.get());
}

}  // namespace

std::optional<DemoPlan> Demo(const std::string& given, Problems& problems,
                             const std::function<void(const DemoPlan&)>& planned,
                             const std::function<void(const DemoStage&)>& staged) {
    DemoPlan plan;
    plan.folder = given.empty() ? FreshFolder(problems) : AbsolutePath(given);
    // FreshFolder returns an empty path after telling its own problem, so none is added here.
    if (plan.folder.empty() || !MakeTargetFolder(plan.folder, problems)) return std::nullopt;
    const demo::FlagSize size;
    plan.frames = (fs::path(plan.folder) / "frames").string();
    plan.cache = (fs::path(plan.folder) / "cache").string();
    plan.scene = (fs::path(plan.folder) / "flag.eptscene").string();
    plan.played = (fs::path(plan.folder) / "play").string();
    plan.page = (fs::path(plan.folder) / "flag.html").string();
    // 50 columns by 40 rows make 2000 points, the same in each frame.
    plan.points = size.columns * size.rows;
    plan.frameCount = size.frames;
    // Told before the first stage, so the caller knows the paths even when a stage fails.
    planned(plan);

    const bool done = Stage(1, staged,
                            [&](DemoStage& stage) {
                                stage.objFiles = size.frames;
                                return MakeTargetFolder(plan.frames, problems) &&
                                       demo::WriteFlagFrames(size, plan.frames, problems);
                            }) &&
                      Stage(2, staged,
                            [&](DemoStage& stage) {
                                stage.converted = Convert(plan.frames, plan.cache, problems);
                                // Needs both: a failure told in problems stops the demo even if
                                // the conversion calls itself whole.
                                return stage.converted.whole && problems.Whole();
                            }) &&
                      Stage(3, staged,
                            [&](DemoStage& stage) {
                                // Has to match the name WriteFlagFrames gives frame 0; this file
                                // becomes the document that the cache is filled into.
                                const std::string first = (fs::path(plan.frames) / "flag_0000.obj").string();
                                return OnScene(first, problems, [&](EptDocument* document) {
                                    const FilledAndSaved filled = FillAndSave(
                                        document, {first, plan.cache, std::nullopt}, plan.scene, problems);
                                    // Kept before the result is returned, so the track is in the
                                    // stage's figures when it is announced.
                                    stage.track = filled.track;
                                    return filled.saved;
                                });
                            }) &&
                      Stage(4, staged,
                            [&](DemoStage& stage) {
                                PlayRequest request;
                                request.playback.scene = plan.scene;
                                request.playback.step = 0.5;
                                request.outFolder = plan.played;
                                // Loads the scene file stage 3 saved rather than reusing its
                                // document, so what plays is what was written to disk.
                                return OnScene(plan.scene, problems, [&](EptDocument* document) {
                                    stage.played = Play(document, request, problems);
                                    // Play's result is kept as figures only; whether the stage
                                    // passed is read from the problems.
                                    return problems.Whole();
                                });
                            }) &&
                      Stage(5, staged, [&](DemoStage& stage) {
                          ViewRequest request;
                          request.playback.scene = plan.scene;
                          request.page = plan.page;
                          return OnScene(plan.scene, problems, [&](EptDocument* document) {
                              stage.viewed = View(document, request, problems);
                              // A run without problems is not enough here: the page must also have
                              // been made.
                              return problems.Whole() && stage.viewed.page.has_value();
                          });
                      });
    // The files of the finished stages stay in the folder; only the plan is withheld.
    if (!done) return std::nullopt;
    return plan;
}

}  // namespace app::jobs
