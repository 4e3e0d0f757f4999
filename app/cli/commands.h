// The commands of `ept`, one file each (cli_<command>.cpp), and what they share.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>

#include "host/host_api.h"
#include "app/services/module_file.h"
#include "app/jobs/playback.h"

namespace app::cli {

// A command: the subcommand it added to ept, and its run once the user chose it (answers the exit code).
struct Command {
    CLI::App* app;
    std::function<int()> run;
};

Command AddPlugins(CLI::App& ept);
Command AddExport(CLI::App& ept);
Command AddConvert(CLI::App& ept);
Command AddCheck(CLI::App& ept);
Command AddImport(CLI::App& ept);
Command AddScene(CLI::App& ept);
Command AddFill(CLI::App& ept);
Command AddPlay(CLI::App& ept);
Command AddView(CLI::App& ept);
Command AddDemo(CLI::App& ept);
Command AddBrowse(CLI::App& ept);

// Says a usage error as one line, "ept: <command>: <what> (see ept <command> --help)", on standard
// error. Answers 2, the exit code of a usage error.
int UsageError(const CLI::App& command, const std::string& what);

// What a folder given on the command line holds, for the hint when folders come the wrong way round.
struct FolderHolds {
    bool folder = false;         // false also when it cannot be listed
    std::size_t objFiles = 0;    // suffix "obj", exactly
    std::size_t pointFiles = 0;  // suffix "ept", exactly
};
FolderHolds WhatFolderHolds(const std::string& path);

// Adds the --module option every command that loads the module takes.
void AddModuleOption(CLI::App& command, std::string& modulePath);

// The options `ept play` and `ept view` share: SCENE, --cache, --frames, --step, --fps, --module.
struct PlaybackOptions {
    playback::Request request;
    std::string cache;
    std::string frames;
    int32_t frameRate = 0;
    CLI::Option* frameRateOption = nullptr;  // play only
    std::string modulePath;
};
void AddPlaybackOptions(CLI::App& command, PlaybackOptions& options, bool withFrameRate);
// Moves what was given into the request; false after a usage error on standard error for --frames
// that are not FIRST:LAST.
bool FinishPlaybackOptions(CLI::App& command, PlaybackOptions& options);
// The request's numbers checked before the module loads: 0, or 2 after a usage error.
int CheckPlaybackRequest(const CLI::App& command, const playback::Request& request);

// Loads the module (the default one for an empty path), starts it, loads its resources and has it
// register. Null after one line on standard error when it cannot be loaded or refuses to start.
// `complete` tells whether its resources loaded and it registered plug-ins, every one it tried;
// when not, one line on standard error has said what is missing.
std::unique_ptr<ModuleFile> StartModule(const std::string& modulePath, bool& complete);

// Ends the module as a host does before it quits, then checks that everything the module took came
// back. Answers 0, or 1 after one line on standard error per kind of thing left behind, or when the
// module reported a lack of memory ("NO MEMORY ...") during the run.
int EndModule(ModuleFile& module);

// A command's run with the module started: 1 when it cannot start (StartModule has said why), else
// work's exit code, or EndModule's when work's is 0. work is told whether the module came up complete;
// what it printed is flushed before the module ends.
int WithModule(const std::string& modulePath, const std::function<int(bool complete)>& work);

// A command's run on SCENE, loaded as a saved scene or an OBJ file and freed after work: 1 after one
// line on standard error when it cannot be loaded, else work's exit code.
int WithScene(const std::string& scene, const std::function<int(EptDocument* document)>& work);

}  // namespace app::cli
