// The module's resource files, in a plain text format of our own (strings, dialog layouts,
// parameter descriptions). Grammar, one statement a line:
//   string <id> "<text>"
//   dialog <id> "<title>" ... end        with lines  field <id> "<label>"  and  button <id> "<label>",
//                                        and  needs field|button <id> ...  naming controls it must hold
//   description <name> ... end           with lines  parameter <id> text|button "<label>"
// `#` starts a comment outside quotes; inside quotes \" and \\ stand for " and \.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app::resources {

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

// What one or more resource files hold.
struct ResourceSet {
    std::map<int32_t, std::string> strings;
    std::map<int32_t, DialogLayout> dialogs;
    std::map<std::string, Description, std::less<>> descriptions;
};

// Adds the statements of one file's text to `into`.
// False, with "<fileName>:<line>: <reason>" in error, when the text is malformed; `into` may hold part.
// Ids and names must be unique across everything parsed into the same set.
bool Parse(std::string_view text, const std::string& fileName, ResourceSet& into, std::string& error);

}  // namespace app::resources
