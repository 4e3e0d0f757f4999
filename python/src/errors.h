// How the host's outcomes reach Python: ept.Error for what the command line reports as a problem,
// ept.Warning for what it reports and goes on, with the same one-line texts less the "ept: " in
// front, which Python's own "ept.Error:" stands for.
#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ept_python {

// Thrown by the binding, turned into ept.Error by the module's translator.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text's lines, each without a leading "ept: ", empty lines left out.
std::vector<std::string> Lines(const std::string& text);

// Throws Error with the lines of text joined by newlines; `fallback` when text holds none.
[[noreturn]] void Raise(const std::string& text, const std::string& fallback);

// Issues one ept.Warning per line of text. Needs the GIL; throws error_already_set when warnings
// are errors.
void Warn(const std::string& text);

// Makes ept.Error and ept.Warning in the module and installs the translator.
void RegisterErrors(pybind11::module_& module);

}  // namespace ept_python
