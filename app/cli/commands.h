// The commands of `ept`, one file each (app/cli/<command>.cpp), and what they share.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/session.h"
#include "app/jobs/folder_holds.h"
#include "app/playback/playback.h"
#include "app/problems/problem.h"
#include "host/host_api.h"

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
Command AddRenumber(CLI::App& ept);

// Says a usage error as one line, "ept: <command>: <what> (see ept <command> --help)", on err
// (standard error). Answers 2, the exit code of a usage error.
int UsageError(const CLI::App& command, const std::string& what, std::ostream& err = std::cerr);

// --fps as given, checked: the document's frame rate is a whole number of frames a second. False
// after a usage error of command for a fraction or a number too big.
bool WholeFrameRate(const CLI::App& command, double given, int32_t& rate);

// Adds the --module option every command that loads the module takes.
void AddModuleOption(CLI::App& command, std::string& modulePath);

// The options `ept play` and `ept view` share: SCENE, --cache, --frames, --step, --fps, --module.
struct PlaybackOptions {
    playback::Request request;
    std::string cache;
    std::string frames;
    double frameRate = 0;
    CLI::Option* frameRateOption = nullptr;
    std::string modulePath;
};
void AddPlaybackOptions(CLI::App& command, PlaybackOptions& options, bool withFrameRate);
// Moves what was given into the request; false after one line on standard error for --frames that
// are not FIRST:LAST or numbers the playback refuses (a usage error).
bool FinishPlaybackOptions(CLI::App& command, PlaybackOptions& options);

// A job's problems, each told on err (standard error) as it comes: "ept: " and its sentence, but
// for those the host or the module said already in a line of its own. A bad request is told as a
// usage error of command, where one is given.
Problems TellingProblems(const CLI::App* command = nullptr, std::ostream& err = std::cerr);
// What the problems' weights make of the job: 2 for a bad request, else 1 for a failure, else 0.
int ExitCode(const Problems& problems);

// A playback command's run once its options are finished: the module started and SCENE loaded
// around play, whose problems are told and turned into the exit code.
int RunPlayback(const CLI::App& command, const PlaybackOptions& options,
                const std::function<void(EptDocument* document, Problems& problems)>& play);

}  // namespace app::cli
