// ept check: what a folder of point files will play like, before anyone plays it.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/jobs/check_job.h"
#include "app/jobs/check_report.h"

namespace app::cli {
namespace {

// 1 says the folder changes what plays, so every failure to make the report at all exits 2, which
// a script cannot take for a finding.
constexpr int ExitNoReport = 2;

}  // namespace

Command AddCheck(CLI::App& ept) {
    struct Options {
        std::string folder;
        std::string mesh;
        bool json = false;
        std::string modulePath;
    };
    auto options = std::make_shared<Options>();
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
    return {
        command, [options, command] {
            if (const jobs::FolderHolds holds = jobs::WhatFolderHolds(options->folder);
                holds.pointFiles == 0 && holds.objFiles > 0) {
                UsageError(*command,
                           options->folder +
                               " holds OBJ files and no point files: convert them first (ept convert " +
                               options->folder + " CACHE_DIR), then check CACHE_DIR");
                return ExitNoReport;
            }
            return WithModule(
                options->modulePath,
                [&](const ModuleFile& module, bool) {
                    auto check = [&](EptDocument* meshScene) {
                        // A folder of object folders, as convert --all-objects writes them: each
                        // against its own mesh of the scene.
                        const std::vector<std::string> objects = jobs::ObjectFolders(options->folder);
                        if (!objects.empty()) {
                            std::vector<cache_check::Report> reports;
                            for (const std::string& folder : objects) {
                                EptObject* mesh = meshScene
                                                      ? jobs::MeshOfFolder(meshScene, options->mesh, folder)
                                                      : nullptr;
                                cache_check::Report& report = reports.emplace_back();
                                if (jobs::Check({folder, mesh ? meshScene : nullptr, options->mesh,
                                                 module.Path(), mesh},
                                                report, std::cerr) != jobs::Outcome::Done)
                                    return ExitNoReport;
                            }
                            std::cout << (options->json ? cache_check::RenderJson(options->folder, reports)
                                                        : cache_check::RenderTable(options->folder, reports));
                            return cache_check::ExitCode(reports);
                        }
                        cache_check::Report report;
                        const jobs::Outcome outcome = jobs::Check(
                            {options->folder, meshScene, options->mesh, module.Path()}, report, std::cerr);
                        if (outcome != jobs::Outcome::Done) return ExitNoReport;
                        std::cout << (options->json ? cache_check::RenderJson(report)
                                                    : cache_check::RenderTable(report));
                        return report.ExitCode();
                    };
                    return options->mesh.empty() ? check(nullptr)
                                                 : WithScene(options->mesh, check, ExitNoReport);
                },
                ExitNoReport);
        }};
}

}  // namespace app::cli
