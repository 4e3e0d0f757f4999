// ept check: what a folder of point files will play like, before anyone plays it. The order of the
// files and the frames they land on come from the module's own track filler, run on a scene of
// the host's as a person would run it: a mesh made active, the command run, its chooser answered.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/jobs/check_job.h"
#include "app/jobs/check_report.h"
#include "app/services/choosers.h"
#include "app/cli/commands.h"
#include "app/services/folders.h"
#include "app/services/registry.h"
#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/formats/module_contract.h"

namespace app::cli {
namespace {

// 1 says the folder changes what plays, so every failure to make the report at all exits 2, which
// a script cannot take for a finding.
constexpr int ExitNoReport = 2;

EptObject* FirstMesh(const std::vector<EptObject*>& objects) {
    for (EptObject* object : objects) {
        if (object->type == EPT_OBJECT_MESH) return object;
        if (EptObject* inside = FirstMesh(scene::Children(object))) return inside;
    }
    return nullptr;
}

double Seconds(EptTime time) {
    return time.denominator != 0 ? double(time.numerator) / time.denominator : 0.0;
}

// The files named by the keys of the object's newest track, in time order: the order they play in.
std::vector<std::string> PlayOrder(EptObject* object, std::size_t tracksBefore) {
    const std::vector<EptNode*>& tracks = scene::Tracks(object);
    if (tracks.size() <= tracksBefore) return {};
    std::vector<EptNode*> keys;
    for (EptNode* sequence : scene::Children(tracks.back())) {
        const std::vector<EptNode*>& sequenceKeys = scene::Children(sequence);
        keys.insert(keys.end(), sequenceKeys.begin(), sequenceKeys.end());
    }
    std::stable_sort(keys.begin(), keys.end(), [](EptNode* a, EptNode* b) {
        return Seconds(scene::KeyTime(a)) < Seconds(scene::KeyTime(b));
    });
    std::vector<std::string> order;
    for (EptNode* key : keys) order.push_back(scene::Parameter(key, PathParameter));
    return order;
}

// The scene the filler runs on: the first mesh of the --mesh file, or a mesh of one point. Null
// after one line on standard error.
EptDocument* ScratchScene(const std::string& meshFile, EptObject*& mesh) {
    if (meshFile.empty()) {
        EptDocument* document = scene::CreateDocument();
        mesh = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "check", {{0.0f, 0.0f, 0.0f}});
        return document;
    }
    std::string error;
    EptDocument* document = LoadSceneInput(meshFile, error);
    if (!document) {
        std::cerr << "ept: " << error << "\n";
        return nullptr;
    }
    mesh = FirstMesh(scene::Objects(document));
    if (!mesh) {
        std::cerr << "ept: " << meshFile << ": holds no mesh object\n";
        scene::FreeDocument(document);
        return nullptr;
    }
    return document;
}

struct CheckOptions {
    std::string folder;
    std::string mesh;
    bool json = false;
    std::string modulePath;
};

int RunCheck(const CheckOptions& options, const CLI::App& command) {
    // A chooser answers a full path, as a real one does.
    std::error_code ignored;
    const std::string folder = std::filesystem::absolute(options.folder, ignored).lexically_normal().string();
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        std::cerr << "ept: " << options.folder << ": "
                  << (!std::filesystem::exists(folder, ignored)         ? "no such folder"
                      : !std::filesystem::is_directory(folder, ignored) ? "is not a folder"
                                                                        : "cannot be listed as a folder")
                  << "\n";
        return ExitNoReport;
    }
    if (const FolderHolds holds = WhatFolderHolds(folder); holds.pointFiles == 0 && holds.objFiles > 0) {
        UsageError(command, options.folder +
                                " holds OBJ files and no point files: convert them first (ept convert " +
                                options.folder + " CACHE_DIR), then check CACHE_DIR");
        return ExitNoReport;
    }
    bool complete = false;
    std::unique_ptr<ModuleFile> module = StartModule(options.modulePath, complete);
    if (!module) return ExitNoReport;
    EptObject* mesh = nullptr;
    EptDocument* document = ScratchScene(options.mesh, mesh);
    if (!document) {
        EndModule(*module);
        return ExitNoReport;
    }
    scene::SetActiveObject(document, mesh);
    const std::size_t tracksBefore = scene::Tracks(mesh).size();
    choosers::QueueAnswer(folder);
    const bool ran = registry::RunCommand(TrackFillerCommandId, document).has_value();
    const std::vector<std::string> order = PlayOrder(mesh, tracksBefore);
    std::optional<int32_t> meshPoints;
    if (!options.mesh.empty()) meshPoints = static_cast<int32_t>(scene::Points(mesh).size());
    scene::FreeDocument(document);

    int result = ExitNoReport;
    cache_check::Report report;
    std::string error;
    if (!ran) {
        std::cerr << "ept: " << module->Path() << ": the module has no track filler (command "
                  << TrackFillerCommandId << ")\n";
    } else if (!cache_check::Analyze(folder, order, meshPoints, report, error)) {
        std::cerr << "ept: " << options.folder << ": " << error << "\n";
    } else {
        std::cout << (options.json ? cache_check::RenderJson(report) : cache_check::RenderTable(report));
        result = report.ExitCode();
    }
    std::cout.flush();
    const int ended = EndModule(*module);
    return result != 0 ? result : ended;
}

}  // namespace

Command AddCheck(CLI::App& ept) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App* command = ept.add_subcommand(
        "check",
        "Tell what a folder of point files will play like: the files the module's track filler takes, in its "
        "order and on its frames, and every name or file that changes what plays. Exit 0 when it plays as "
        "expected, 1 when something changes what plays, 2 when no report can be made (a folder that cannot "
        "be "
        "read, a mesh that cannot be loaded, a misuse)");
    command->add_option("CACHE_DIR", options->folder, "the folder of point files")->required();
    command->add_option(
        "--mesh", options->mesh,
        "a scene (saved, or an OBJ file) whose first mesh object the files are for: its point count is "
        "checked too");
    command->add_flag("--json", options->json, "the same report as JSON, for scripts");
    AddModuleOption(*command, options->modulePath);
    return {command, [options, command] { return RunCheck(*options, *command); }};
}

}  // namespace app::cli
