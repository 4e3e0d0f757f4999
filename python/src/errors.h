// How the host's problems reach Python: ept.Error (ept.RequestError for a request that cannot be
// done as given, which is a ValueError too) for a job not done whole, ept.Warning for what it warns
// of and goes on. Each carries the problem's sentence in Python's terms, the problem itself as
// attributes (kind, weight, about, reason, figures, names, changes_playback; every problem of the
// job in `problems`), and sentence(front_end) for the words of another front end, such as the
// add-on's.
#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/problems/problem.h"

namespace ept_python {

// Thrown by the binding, turned into ept.Error or ept.RequestError by the module's translator.
class Error : public std::runtime_error {
public:
    // A problem the binding found itself, with no more to it than its words.
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    // A job's problems, and the lines the module and the host said meanwhile, which come first.
    Error(std::vector<app::Problem> problems, std::vector<std::string> said);

    const std::vector<app::Problem>& Problems() const { return problems_; }
    const std::vector<std::string>& Said() const { return said_; }

private:
    std::vector<app::Problem> problems_;
    std::vector<std::string> said_;
};

// The text's lines, each without a leading "ept: ", empty lines left out.
std::vector<std::string> Lines(const std::string& text);

// Throws Error with the lines of text joined by newlines; `fallback` when text holds none.
[[noreturn]] void Raise(const std::string& text, const std::string& fallback);

// Raises Error for a job whose problems are not whole, else issues one ept.Warning for each line said
// and each warning among the problems. Needs the GIL; throws error_already_set when warnings are
// errors.
void RaiseOrWarn(const app::Problems& problems, const std::vector<std::string>& said);

// Issues one ept.Warning for every problem, failures included: for the end of a host that nothing
// can catch an error of. Needs the GIL.
void WarnOfAll(const app::Problems& problems);

// Issues one ept.Warning per line of text. Needs the GIL; throws error_already_set when warnings
// are errors.
void Warn(const std::string& text);

// Makes ept.Problem, ept.Error, ept.RequestError and ept.Warning in the module and installs the
// translator.
void RegisterErrors(pybind11::module_& module);

}  // namespace ept_python
