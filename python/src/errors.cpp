#include "errors.h"

namespace py = pybind11;

namespace ept_python {
namespace {

PyObject* warningType = nullptr;

}  // namespace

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
    throw Error(joined.empty() ? fallback : joined);
}

void Warn(const std::string& text) {
    for (const std::string& line : Lines(text))
        if (PyErr_WarnEx(warningType, line.c_str(), 1) != 0) throw py::error_already_set();
}

void RegisterErrors(py::module_& module) {
    static py::exception<Error> error(module, "Error", PyExc_Exception);
    error.doc() = "A job of the host failed; the message is the command line's line (or lines) for it.";
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Error& failure) {
            PyErr_SetString(error.ptr(), failure.what());
        }
    });
    warningType = PyErr_NewExceptionWithDoc(
        "ept.Warning", "Something the command line warns of: the job went on.", PyExc_UserWarning, nullptr);
    if (!warningType) throw py::error_already_set();
    module.add_object("Warning", py::handle(warningType));
}

}  // namespace ept_python
