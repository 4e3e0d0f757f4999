// The commands of `ept`, one file each (cli_<command>.cpp), and what they share.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>

#include "hostapp/module_loader.h"

namespace hostapp::cli {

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

// Adds the --module option every command that loads the module takes.
void AddModuleOption(CLI::App& command, std::string& modulePath);

// Loads the module (the default one for an empty path), starts it, loads its resources and has it
// register. Null after one line on standard error when it cannot be loaded or refuses to start.
// `complete` tells whether its resources loaded and it registered plug-ins, every one it tried;
// when not, one line on standard error has said what is missing.
std::unique_ptr<ModuleFile> StartModule(const std::string& modulePath, bool& complete);

// Ends the module as a host does before it quits, then checks that everything the module took came
// back. Answers 0, or 1 after one line on standard error per kind of thing left behind.
int EndModule(ModuleFile& module);

}  // namespace hostapp::cli
