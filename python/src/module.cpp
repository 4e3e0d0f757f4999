// The Python module ept: the host's formats, and the host itself with the module loaded, for scripts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "app/files/faults.h"
#include "app/services/memory.h"
#include "errors.h"
#include "scene_binding.h"
#include "session.h"

namespace py = pybind11;

namespace ept_python {
void BindFiles(py::module_& module);
void BindFolders(py::module_& module);
void BindHost(py::module_& module);
void BindHostJobs(py::module_& module);
void BindPlayTo(py::module_& module);
}  // namespace ept_python

PYBIND11_MODULE(_ept, module) {
    using namespace ept_python;
    module.doc() = "ept from Python: point files, PC2 and MDD, and the module run by the host.";
    module.attr("__version__") = EPT_VERSION;
    // pybind11 looks numpy's API up once, in a static that a second thread would wait for with the
    // GIL held while the first imports numpy: looked up here, at import, it never races. Without
    // numpy the module still imports; what takes or gives arrays then raises ImportError.
    try {
        py::array_t<float> warmUp(0);
    } catch (py::error_already_set& failure) {
        if (!failure.matches(PyExc_ImportError)) throw;
    }
    RegisterErrors(module);
    BindFiles(module);
    BindFolders(module);
    BindScene(module);
    BindPlayTo(module);
    BindHost(module);
    BindHostJobs(module);
    module.def("_end_at_exit", [] { WarnOfAll(Locked([] { return Session::End(); })); });

    py::module_ testing = module.def_submodule(
        "testing",
        "The host's fault injection, for the tests of scripts: files that fail as they would on a "
        "read-only disk, a full disk, memory that runs out.");
    testing.def(
        "make_unwritable",
        [](const py::object& path) {
            const std::string file = PathOf(path, "path");
            Locked([&] { app::faults::MakeUnwritable(file); });
        },
        py::arg("path"), "Opens for writing of path, or below it, fail as in a read-only folder.");
    testing.def(
        "make_unreadable",
        [](const py::object& path) {
            const std::string file = PathOf(path, "path");
            Locked([&] { app::faults::MakeUnreadable(file); });
        },
        py::arg("path"), "Opens for reading of path, or below it, fail as without permission.");
    testing.def(
        "fill_disk_after", [](std::uint64_t bytes) { Locked([&] { app::faults::FillDiskAfter(bytes); }); },
        py::arg("bytes"), "Every write fails with a full disk once that many more bytes went to disk.");
    testing.def(
        "fail_renames_onto",
        [](const py::object& path) {
            const std::string file = PathOf(path, "path");
            Locked([&] { app::faults::FailRenamesOnto(file); });
        },
        py::arg("path"),
        "The last step of writing path, or anything below it, fails (EIO): the rename of the finished "
        "file over it, or a removal that goes with it, as on a disk that gives out just then.");
    testing.def(
        "fail_memory_request", [](int n) { Locked([&] { app::memory::FailNthRequest(n); }); }, py::arg("n"),
        "The module's n-th memory request from now is refused (1: the next).");
    testing.def(
        "clear",
        [] {
            Locked([] {
                app::faults::Clear();
                app::memory::ClearFailures();
            });
        },
        "Forgets every fault and memory failure.");
}
