/*
 * Carries a job's problems into Python as exceptions and warnings. RegisterErrors has to run
 * first, since it creates the Python types that the other functions reach through global pointers.
 * A failure is thrown as a C++ Error holding its problems and the lines already said, and the
 * translator turns it into a Python instance with those as attributes. Warnings go straight to
 * Python's warnings machinery, where a filter may turn one into an exception, so the warning
 * functions can throw too.
 */
#include "errors.h"

#include <pybind11/stl.h>

#include <cmath>

#include "app/words/sentence.h"

namespace py = pybind11;

namespace ept_python {
namespace {

// Null until RegisterErrors fills them in. Each holds a reference of its own that is not given
// back, so the types outlive their names in the module.
PyObject* errorType = nullptr;
PyObject* requestErrorType = nullptr;
PyObject* warningType = nullptr;

app::words::FrontEnd FrontEndOf(const std::string& name) {
    const std::optional<app::words::FrontEnd> frontEnd = app::words::FrontEndNamed(name);
    if (!frontEnd)
        throw py::value_error("front_end: \"" + name + "\" is none of \"ept\", \"python\", \"blender\"");
    return *frontEnd;
}

// What a job said to a person of that front end: the module's and the host's lines, then the
// sentence of every problem they did not say already.
std::string Words(const std::vector<app::Problem>& problems, const std::vector<std::string>& said,
                  app::words::FrontEnd frontEnd) {
    std::string text;
    for (const std::string& line : said) text += (text.empty() ? "" : "\n") + line;
    for (const app::Problem& problem : problems)
        if (!problem.told) text += (text.empty() ? "" : "\n") + app::words::Sentence(problem, frontEnd);
    return text;
}

// Whole numbers become Python ints, so a count reads 2000 and not 2000.0, while 0.5 stays a float.
// The bound lies just under 2^53, up to which a double holds every whole number exactly, and keeps
// the cast within long long. Infinity fails the bound and NaN the comparison, so both stay floats.
py::object FigureValue(double value) {
    if (value == std::floor(value) && std::fabs(value) < 9e15) return py::int_(static_cast<long long>(value));
    return py::float_(value);
}

py::dict Figures(const app::Problem& problem) {
    py::dict figures;
    for (const auto& [figure, value] : problem.figures)
        figures[py::str(std::string(app::FigureName(figure)))] = FigureValue(value);
    return figures;
}

py::dict Names(const app::Problem& problem) {
    py::dict names;
    for (const auto& [name, text] : problem.names) names[py::str(std::string(app::NameName(name)))] = text;
    return names;
}

// The problem's fields as attributes of an exception or warning instance.
void SetFields(py::object& instance, const app::Problem& problem) {
    instance.attr("kind") = std::string(app::KindName(problem.kind));
    instance.attr("weight") = std::string(app::WeightName(problem.weight));
    instance.attr("about") = problem.about;
    instance.attr("reason") = problem.reason;
    instance.attr("changes_playback") = problem.changesPlayback;
    instance.attr("figures") = Figures(problem);
    instance.attr("names") = Names(problem);
}

// The problem an error is first of all about: its first that is not a warning.
const app::Problem* Leading(const std::vector<app::Problem>& problems) {
    // With nothing but warnings the first of them leads; null only when there are no problems.
    for (const app::Problem& problem : problems)
        if (problem.weight != app::Weight::Warning) return &problem;
    return problems.empty() ? nullptr : &problems.front();
}

bool AnyBadRequest(const std::vector<app::Problem>& problems) {
    for (const app::Problem& problem : problems)
        if (problem.weight == app::Weight::BadRequest) return true;
    return false;
}

py::object MakeError(const Error& failure) {
    // One bad request anywhere makes the whole error a RequestError, though the fields come from
    // the leading problem: a failure followed by a bad request gives a RequestError whose `kind`
    // is the failure's.
    PyObject* type = AnyBadRequest(failure.Problems()) ? requestErrorType : errorType;
    py::object instance = py::handle(type)(py::str(failure.what()));
    instance.attr("problems") = py::cast(failure.Problems());
    instance.attr("said") = py::cast(failure.Said());
    // Without problems the instance keeps the None values SetDefaults put on its type.
    if (const app::Problem* leading = Leading(failure.Problems())) SetFields(instance, *leading);
    return instance;
}

// The attributes every instance has, for errors raised with nothing but their words.
void SetDefaults(py::handle type) {
    type.attr("problems") = py::tuple();
    type.attr("said") = py::tuple();
    type.attr("problem") = py::none();
    for (const char* field : {"kind", "weight", "about", "reason", "changes_playback", "figures", "names"})
        type.attr(field) = py::none();
}

// sentence(front_end="python"): what it said, in the words of that front end.
void AddSentence(py::handle type, const char* doc) {
    // is_method makes Python pass the instance as self; a plain built-in function set on a class
    // would not be bound to it.
    type.attr("sentence") = py::cpp_function(
        [](py::object self, const std::string& frontEnd) -> std::string {
            std::vector<app::Problem> problems;
            // Warnings carry their one problem in `problem` and errors theirs in `problems`; the
            // other attribute is at its default, so reading both serves either type.
            if (!self.attr("problem").is_none())
                problems.push_back(self.attr("problem").cast<app::Problem>());
            for (const py::handle problem : self.attr("problems"))
                problems.push_back(problem.cast<app::Problem>());
            // Nothing can be worded anew without a problem, so the message itself is the answer,
            // and the front end's name goes unchecked.
            if (problems.empty()) return py::str(self);
            std::vector<std::string> said;
            for (const py::handle line : self.attr("said")) said.push_back(line.cast<std::string>());
            return Words(problems, said, FrontEndOf(frontEnd));
        },
        py::is_method(type), py::arg("front_end") = "python", doc);
}

// Takes an instance, which keeps the attributes set on it; PyErr_WarnEx takes only text. C++ adds
// no Python frame, so stack level 2 names the caller of the Python function that called in. When a
// filter makes warnings errors, the call throws.
void WarnWith(py::object instance) {
    py::module_::import("warnings").attr("warn")(instance, py::arg("stacklevel") = 2);
}

void WarnOf(const app::Problem& problem) {
    py::object warning = py::handle(warningType)(app::words::Sentence(problem, app::words::FrontEnd::Python));
    warning.attr("problem") = problem;
    SetFields(warning, problem);
    WarnWith(warning);
}

}  // namespace

// The base class is initialized before the members, so Words reads both vectors before they are
// moved from.
Error::Error(std::vector<app::Problem> problems, std::vector<std::string> said)
    : std::runtime_error(Words(problems, said, app::words::FrontEnd::Python)),
      problems_(std::move(problems)),
      said_(std::move(said)) {}

// Splits at newlines, drops the "ept: " prefix and leaves out empty lines: "ept: a\n\nept: b"
// gives "a" and "b". Emptiness is tested after the prefix is gone, so a line of the prefix alone
// is dropped too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.starts_with("ept: ")) line.erase(0, 5);
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void Raise(const std::string& text, const std::string& fallback) {
    std::string joined;
    for (const std::string& line : Lines(text)) joined += (joined.empty() ? "" : "\n") + line;
    // The fallback is used as given, its prefix kept, when the text has no line left.
    throw Error(joined.empty() ? fallback : joined);
}

void RaiseOrWarn(const app::Problems& problems, const std::vector<std::string>& said) {
    // A job not done whole issues no warnings: its warnings travel inside the error with the other
    // problems.
    if (!problems.Whole()) throw Error(problems.All(), said);
    for (const std::string& line : said) WarnWith(py::handle(warningType)(line));
    for (const app::Problem& problem : problems.All())
        if (!problem.told) WarnOf(problem);
}

// Unlike RaiseOrWarn, this also warns of problems already told.
void WarnOfAll(const app::Problems& problems) {
    for (const app::Problem& problem : problems.All()) WarnOf(problem);
}

void Warn(const std::string& text) {
    // A nonzero answer means a filter turned the warning into an exception that Python has already
    // set; throwing hands it on, and later lines are not issued.
    for (const std::string& line : Lines(text))
        if (PyErr_WarnEx(warningType, line.c_str(), 1) != 0) throw py::error_already_set();
}

void RegisterErrors(py::module_& module) {
    py::class_<app::Problem>(module, "Problem",
                             "One problem of a job, as data: what kind, how much it weighs, what it is about "
                             "and its figures; sentence() words it.")
        .def_property_readonly(
            "kind", [](const app::Problem& p) { return std::string(app::KindName(p.kind)); },
            "a stable name for scripts: \"no-such-folder\", \"count-differs\", ...")
        .def_property_readonly(
            "weight", [](const app::Problem& p) { return std::string(app::WeightName(p.weight)); },
            "\"warning\" (the job went on), \"failure\" (not done whole) or \"bad-request\" (nothing tried)")
        .def_readonly("about", &app::Problem::about, "the file, folder, object or scene it is about")
        .def_readonly("reason", &app::Problem::reason, "the system's own words for it, where there are any")
        .def_readonly("changes_playback", &app::Problem::changesPlayback)
        .def_readonly("told", &app::Problem::told,
                      "whether the module or the host said it in a line of its own")
        .def_property_readonly("figures", &Figures, "its numbers: {\"points_announced\": 2000, ...}")
        .def_property_readonly("names", &Names, "what else it names: {\"object\": \"Flag\", ...}")
        .def_readonly("parts", &app::Problem::parts, "for a problem that sums up others, those")
        .def(
            "sentence",
            [](const app::Problem& p, const std::string& frontEnd) {
                return app::words::Sentence(p, FrontEndOf(frontEnd));
            },
            py::arg("front_end") = "python",
            "The problem in one line, in the terms of a front end: \"ept\", \"python\" or \"blender\".")
        .def("__repr__", [](const app::Problem& p) {
            return "<ept.Problem " + std::string(app::KindName(p.kind)) + ": " +
                   app::words::Sentence(p, app::words::FrontEnd::Python) + ">";
        });

    errorType = PyErr_NewExceptionWithDoc(
        "ept.Error",
        "A job of the host was not done whole. The message is its sentence (one line a problem); the "
        "attributes are the leading problem's, and `problems` holds every problem of the job.",
        PyExc_Exception, nullptr);
    if (!errorType) throw py::error_already_set();
    // With both bases, a script can catch a refused request as ept.Error or as a plain ValueError.
    const py::tuple requestBases = py::make_tuple(py::handle(errorType), py::handle(PyExc_ValueError));
    requestErrorType = PyErr_NewExceptionWithDoc(
        "ept.RequestError",
        "A request the host refuses as given (a step of 0, frames out of range): nothing was tried.",
        requestBases.ptr(), nullptr);
    if (!requestErrorType) throw py::error_already_set();
    warningType = PyErr_NewExceptionWithDoc(
        "ept.Warning", "Something a job warns of and goes on; `problem` is the problem, when it is one.",
        PyExc_UserWarning, nullptr);
    if (!warningType) throw py::error_already_set();
    // RequestError is not in this list because it inherits the defaults and sentence() from Error.
    for (PyObject* type : {errorType, warningType}) {
        SetDefaults(type);
        AddSentence(type, "The same in the terms of a front end: \"ept\", \"python\" or \"blender\".");
    }
    module.add_object("Error", py::handle(errorType));
    module.add_object("RequestError", py::handle(requestErrorType));
    module.add_object("Warning", py::handle(warningType));

    // Only Error is caught here; any other exception leaves the rethrow and goes to the next
    // translator pybind11 has.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Error& failure) {
            py::object instance = MakeError(failure);
            // The type is read from the instance, as MakeError chose between Error and
            // RequestError.
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(instance.ptr())), instance.ptr());
        }
    });
}

}  // namespace ept_python
