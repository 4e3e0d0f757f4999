// The module's resources as the host loads them: every "*.res" file of a folder, in a plain text
// format of our own (strings, dialog layouts, parameter descriptions). Grammar, one statement a line:
//   string <id> "<text>"
//   dialog <id> "<title>" ... end        with lines  field <id> "<label>"  and  button <id> "<label>",
//                                        and  needs field|button <id> ...  naming controls it must hold
//   description <name> ... end           with lines  parameter <id> text|button "<label>"
// `#` starts a comment outside quotes; inside quotes \" and \\ stand for " and \.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"

namespace hostapp::resources {

struct Control {
    enum class Kind { Field, Button };
    Kind kind;
    int32_t id;
    std::string label;
};

// A control a layout declares it must hold, so that the code that drives the dialog finds it.
struct NeededControl {
    Control::Kind kind;
    int32_t id;
};

struct DialogLayout {
    int32_t id = 0;
    std::string title;
    std::vector<Control> controls;  // in file order
    std::vector<NeededControl> needed;

    // True when every needed control is among the controls, of the kind it is needed as.
    bool HoldsNeededControls() const;
};

struct Parameter {
    enum class Kind { Text, Button };
    Kind kind;
    int32_t id;
    std::string label;
};

struct Description {
    std::string name;
    std::vector<Parameter> parameters;  // in file order
};

}  // namespace hostapp::resources

struct EptResources_ {
    std::string folder;
    std::map<int32_t, std::string> strings;
    std::map<int32_t, hostapp::resources::DialogLayout> dialogs;
    std::map<std::string, hostapp::resources::Description, std::less<>> descriptions;
};

namespace hostapp::resources {

// Adds the statements of one file's text to `into`. False, with "<fileName>:<line>: <reason>" in
// error, when the text is malformed (then `into` may hold part of it). Ids and names must be unique
// across everything parsed into the same resources.
bool Parse(std::string_view text, const std::string& fileName, EptResources_& into, std::string& error);

// The folder beside a module file that holds its resources: what LoadResources(module folder) reads.
inline constexpr const char* ResourceFolderName = "res";

// Loads every "*.res" file of the folder, in name order. Null, with a one-line reason in error when
// given, when the folder is missing, holds no such file, or a file is unreadable or malformed.
EptResources* Load(const std::string& folder, std::string* error = nullptr);
void Free(EptResources* resources);  // unknown or null: nothing

// Lookups on a live handle; null for an unknown handle or a missing entry.
const std::string* FindString(EptResources* resources, int32_t id);
const DialogLayout* FindDialog(EptResources* resources, int32_t id);
const Description* FindDescription(EptResources* resources, std::string_view name);

// Handles loaded and not freed yet; any left when the module ends is a leak.
std::size_t LiveHandles();
std::string LeakReport();  // one line per live handle, naming its folder; empty when none

}  // namespace hostapp::resources
