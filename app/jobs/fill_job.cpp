/*
 * Gives one object a point-cache track by running the module's track filler as a host would, and
 * keeps it only if the folder plays as expected or the request forces it. FillTrack checks the
 * request, finds the object and folder, queues the folder as the chooser's answer and runs the
 * command on the active object. The filler reports nothing, so the result is read from the
 * object's track list, and an unwanted track is removed again. FillAndSave adds the save, guarded
 * by SavesOverNoInput.
 */
#include "app/jobs/fill_job.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/jobs/check_job.h"
#include "app/jobs/folder_holds.h"
#include "app/jobs/playback_inputs.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {

// The first object of that name, or the first mesh, depth first.
EptObject* FindObject(EptDocument* document, const std::optional<std::string>& name) {
    // A given name matches an object of any type; without a name the object has to be a mesh.
    // Whether a named object can take a track is left to the command's state query.
    for (EptObject* object : scene::AllObjects(document))
        if (name ? object->name == *name : object->type == EPT_OBJECT_MESH) return object;
    return nullptr;
}

// What `ept check` finds in the folder against the mesh, told before anything is saved: true when
// nothing changes what plays.
bool PlaysAsExpected(const std::string& folder, EptNode* track, std::size_t meshPoints,
                     const FillRequest& request, Problems& problems) {
    cache_check::Report report;
    std::string error;
    // The files are judged in the order the new track plays them, which is why the track is made
    // before the check and taken off after a refusal.
    if (!cache_check::Analyze(folder, TrackPlayOrder(track), static_cast<int32_t>(meshPoints), report, error))
        return true;  // the filler has just read it; a folder gone since is the playback's to tell
    if (report.PlaysAsExpected()) return true;
    for (Problem& refusal : cache_check::RefusalFindings(report, folder, Weight::Failure))
        problems.Add(std::move(refusal));
    // Comes after the single findings and sums them up, so the reader sees the reasons first and
    // then that nothing was filled.
    problems.Add(Problem(ProblemKind::FillRefused, Weight::Failure, request.cacheFolder)
                     .With(Figure::Findings, static_cast<double>(report.ChangingFindings()))
                     .With(Figure::Frames, static_cast<double>(report.Frames()))
                     .With(Figure::Files, static_cast<double>(report.files.size())));
    return false;
}

}  // namespace

bool SavesOverNoInput(EptDocument* document, const std::string& sceneFile, const std::string& target,
                      Problems& problems) {
    const CommandInputs inputs = SaveInputs(document, sceneFile);
    const CommandInputs::Input* input = inputs.WrittenBy(target);
    // Null means that saving to target overwrites none of the inputs.
    if (!input) return true;
    problems.Add(Problem(ProblemKind::OutputIsInput, Weight::Failure, target)
                     .With(Name::Input, input->path)
                     .With(Figure::Role, static_cast<double>(input->role)));
    return false;
}

std::size_t PointCacheTracks(EptObject* object) {
    std::size_t count = 0;
    for (EptNode* track : scene::Tracks(object)) count += track->pluginId == PointCacheId;
    return count;
}

bool CheckFillRequest(const FillRequest& request, Problems& problems) {
    std::error_code error;
    // A rate that was not given passes. The swap needs both halves: a scene that is a folder, with
    // a cache folder that does not exist, passes here and is left to FillTrack's own folder check.
    if (request.frameRate && *request.frameRate <= 0)
        problems.Add(Problem(ProblemKind::FrameRateNotAboveZero, Weight::BadRequest)
                         .With(Figure::FrameRate, *request.frameRate));
    else if (std::filesystem::is_directory(request.scene, error) &&
             std::filesystem::is_regular_file(request.cacheFolder, error))
        problems.Add(Problem(ProblemKind::SceneAndFolderSwapped, Weight::BadRequest, request.scene)
                         .With(Name::File, request.cacheFolder));
    else
        return true;
    return false;
}

std::optional<FilledTrack> FillTrack(EptDocument* document, const FillRequest& request, Problems& problems) {
    if (!CheckFillRequest(request, problems)) return std::nullopt;
    // An object handed in directly wins over objectName, so that a caller going through many
    // objects also reaches those that share a name.
    EptObject* object = request.object ? request.object : FindObject(document, request.objectName);
    if (!object) {
        if (request.objectName)
            problems.Add(Problem(ProblemKind::ObjectNotFound, Weight::Failure, request.scene)
                             .With(Name::Object, *request.objectName));
        else
            problems.Add({ProblemKind::NoMeshObject, Weight::Failure, request.scene});
        return std::nullopt;
    }
    // A chooser answers a full path, as a real one does.
    std::string folder = AbsolutePath(request.cacheFolder);
    // The folder "/a/b/" is answered as "/a/b"; the size test keeps the root "/" from becoming an
    // empty path.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        problems.Add(
            {std::filesystem::exists(folder, error) ? ProblemKind::NotAFolder : ProblemKind::NoSuchFolder,
             Weight::Failure, request.cacheFolder});
        return std::nullopt;
    }
    // Set after the object and folder checks, so those refusals leave the document's rate alone. A
    // refusal further down does not put the old rate back.
    if (request.frameRate) scene::SetFrameRate(document, *request.frameRate);
    scene::SetActiveObject(document, object);
    // As a host's menu asks before it offers the command.
    const std::optional<int32_t> state = registry::QueryCommandState(TrackFillerCommandId, document);
    if (!state) {
        problems.Add(
            Problem(ProblemKind::NoCommand, Weight::Failure).With(Figure::CommandId, TrackFillerCommandId));
        return std::nullopt;
    }
    if (*state != EPT_COMMAND_ENABLED) {
        problems.Add({ProblemKind::CannotTakeTrack, Weight::Failure, object->name});
        return std::nullopt;
    }
    // Taken before the run, since a longer track list afterwards is the sign that the filler made
    // something.
    const std::size_t tracksBefore = scene::Tracks(object).size();
    choosers::QueueAnswer(folder);
    registry::RunCommand(TrackFillerCommandId, document);
    const std::vector<EptNode*>& tracks = scene::Tracks(object);
    if (tracks.size() == tracksBefore) {
        // OBJ frames given where their point files are due: the step before is missing.
        problems.Add(
            Problem(ProblemKind::NoTrackMade, Weight::Failure, request.cacheFolder)
                .With(Figure::ObjFiles, static_cast<double>(WhatFolderHolds(request.cacheFolder).objFiles)));
        return std::nullopt;
    }
    FilledTrack made;
    made.object = object;
    made.objectName = object->name;
    made.pointCacheTracks = PointCacheTracks(object);
    const int32_t rate = scene::FrameRate(document);
    // The new track is taken to be the last in the list. Keys add up over its sequences, while the
    // frames and the folder are those of the last sequence.
    for (EptNode* sequence : scene::Children(tracks.back())) {
        made.keys += scene::Children(sequence).size();
        // Sequence times become seconds and then frames: an end at 2 seconds is frame 60 at a rate
        // of 30.
        made.firstFrame = animation::Seconds(scene::SequenceStart(sequence)) * rate;
        made.lastFrame = animation::Seconds(scene::SequenceEnd(sequence)) * rate;
        made.folder = scene::Parameter(sequence, PathParameter);
    }
    // The filler makes its track before it reads the folder; a track of no keys plays nothing.
    if (made.keys == 0) {
        problems.Add({ProblemKind::EmptyTrack, Weight::Failure, request.cacheFolder});
        // Leaves the object with the tracks it had before the run.
        scene::RemoveLastTrack(object);
        return std::nullopt;
    }
    // With force the folder is not analyzed at all, so its findings are not told either.
    if (request.force ||
        PlaysAsExpected(folder, tracks.back(), scene::Points(object).size(), request, problems))
        return made;
    scene::RemoveLastTrack(object);
    return std::nullopt;
}

FilledAndSaved FillAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                           Problems& problems) {
    FilledAndSaved done;
    done.track = FillTrack(document, request, problems);
    // The save check has to follow the fill: the new track's keys are then in the document, and
    // their point files count among the inputs that target may not overwrite. When it refuses, the
    // track is still returned, with saved left false.
    if (!done.track || !SavesOverNoInput(document, request.scene, target, problems)) return done;
    std::string error;
    done.saved = SaveScene(document, target, error);
    if (!done.saved)
        problems.Add(Problem(ProblemKind::SceneNotSaved, Weight::Failure, target).Because(error));
    return done;
}

}  // namespace app::jobs
