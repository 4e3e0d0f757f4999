#include "app/jobs/fill_job.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/files/absolute_path.h"
#include "app/files/shown_name.h"
#include "app/jobs/check_job.h"
#include "app/jobs/check_report.h"
#include "app/jobs/folder_holds.h"
#include "app/jobs/playback_inputs.h"
#include "app/jobs/write_report.h"
#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/services/choosers.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {
namespace {

std::string Shown(EptObject* object) { return object->name.empty() ? "(unnamed object)" : object->name; }

// The first object of that name, or the first mesh, depth first.
EptObject* FindObject(EptDocument* document, const std::optional<std::string>& name) {
    for (EptObject* object : scene::AllObjects(document))
        if (name ? object->name == *name : object->type == EPT_OBJECT_MESH) return object;
    return nullptr;
}

std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

// What `ept check` finds in the folder against the mesh, told before anything is saved: true when
// nothing changes what plays.
bool PlaysAsExpected(const std::string& folder, EptNode* track, std::size_t meshPoints,
                     const FillRequest& request, std::ostream& err) {
    cache_check::Report report;
    std::string error;
    if (!cache_check::Analyze(folder, TrackPlayOrder(track), static_cast<int32_t>(meshPoints), report, error))
        return true;  // the filler has just read it; a folder gone since is the playback's to tell
    if (report.PlaysAsExpected()) return true;
    for (const std::string& line : cache_check::RefusalLines(report, folder)) err << "ept: " << line << "\n";
    err << "ept: " << ShownName(request.cacheFolder) << ": " << report.Verdict()
        << ": no track filled (ept check " << request.cacheFolder << " tells more; --force fills anyway)\n";
    return false;
}

}  // namespace

bool SavesOverNoInput(EptDocument* document, const std::string& sceneFile, const std::string& target,
                      std::ostream& err) {
    const CommandInputs inputs = SaveInputs(document, sceneFile);
    const CommandInputs::Input* input = inputs.WrittenBy(target);
    if (!input) return true;
    err << "ept: " << ShownName(target) << ": " << CommandInputs::Refusal(input->path, input->role) << "\n";
    return false;
}

std::size_t PointCacheTracks(EptObject* object) {
    std::size_t count = 0;
    for (EptNode* track : scene::Tracks(object)) count += track->pluginId == PointCacheId;
    return count;
}

bool FillTrack(EptDocument* document, const FillRequest& request, FilledTrack& made, std::ostream& err) {
    EptObject* object = request.object ? request.object : FindObject(document, request.objectName);
    if (!object) {
        err << "ept: " << ShownName(request.scene) << ": "
            << (request.objectName ? "no object named \"" + *request.objectName + "\""
                                   : "holds no mesh object")
            << "\n";
        return false;
    }
    // A chooser answers a full path, as a real one does.
    std::string folder = AbsolutePath(request.cacheFolder);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        err << "ept: " << ShownName(request.cacheFolder) << ": "
            << (std::filesystem::exists(folder, error) ? "is not a folder" : "no such folder") << "\n";
        return false;
    }
    if (request.frameRate) scene::SetFrameRate(document, *request.frameRate);
    scene::SetActiveObject(document, object);
    // As a host's menu asks before it offers the command.
    const std::optional<int32_t> state = registry::QueryCommandState(TrackFillerCommandId, document);
    if (!state) {
        err << "ept: the module registered no track filler (command " << TrackFillerCommandId << ")\n";
        return false;
    }
    if (*state != EPT_COMMAND_ENABLED) {
        err << "ept: " << Shown(object) << ": cannot take a point-cache track: it is no mesh object\n";
        return false;
    }
    const std::size_t tracksBefore = scene::Tracks(object).size();
    choosers::QueueAnswer(folder);
    registry::RunCommand(TrackFillerCommandId, document);
    const std::vector<EptNode*>& tracks = scene::Tracks(object);
    if (tracks.size() == tracksBefore) {
        err << "ept: " << ShownName(request.cacheFolder) << ": holds no point files (suffix .ept)";
        // OBJ frames given where their point files are due: the step before is missing.
        if (WhatFolderHolds(request.cacheFolder).objFiles > 0)
            err << ", only OBJ files: convert them first (ept convert " << ShownName(request.cacheFolder)
                << " CACHE_DIR), then fill from CACHE_DIR";
        err << ": no track made\n";
        return false;
    }
    made = FilledTrack{};
    made.object = object;
    made.pointCacheTracks = PointCacheTracks(object);
    const int32_t rate = scene::FrameRate(document);
    for (EptNode* sequence : scene::Children(tracks.back())) {
        made.keys += scene::Children(sequence).size();
        made.firstFrame = animation::Seconds(scene::SequenceStart(sequence)) * rate;
        made.lastFrame = animation::Seconds(scene::SequenceEnd(sequence)) * rate;
        made.folder = scene::Parameter(sequence, PathParameter);
    }
    // The filler makes its track before it reads the folder; a track of no keys plays nothing.
    if (made.keys == 0) {
        err << "ept: " << request.cacheFolder
            << ": the track filler made a track of no keys (the folder changed or could not be read "
               "while it ran); nothing saved\n";
        scene::RemoveLastTrack(object);
        return false;
    }
    if (request.force || PlaysAsExpected(folder, tracks.back(), scene::Points(object).size(), request, err))
        return true;
    scene::RemoveLastTrack(object);
    return false;
}

Outcome FillAndSave(EptDocument* document, const FillRequest& request, const std::string& target,
                    std::ostream& out, std::ostream& err) {
    FilledTrack made;
    if (!FillTrack(document, request, made, err)) return Outcome::Failed;
    PrintFilledTrack(out, made);
    if (!SavesOverNoInput(document, request.scene, target, err)) return Outcome::Failed;
    std::string error;
    if (!SaveScene(document, target, error)) {
        err << "ept: " << error << "\n";
        return Outcome::Failed;
    }
    return Outcome::Done;
}

void PrintFilledTrack(std::ostream& out, const FilledTrack& made) {
    out << ShownName(Shown(made.object)) << ": point-cache track from " << ShownName(made.folder) << ": "
        << write_report::Counted(made.keys, "key") << ", frames " << Number(made.firstFrame) << " to "
        << Number(made.lastFrame) << "; the object has "
        << write_report::Counted(made.pointCacheTracks, "point-cache track")
        << (made.pointCacheTracks > 1 ? " (each fill adds one; the last one plays)" : "") << "\n";
}

}  // namespace app::jobs
