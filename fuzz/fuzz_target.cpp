/*
 * Brackets each fuzz input between two host resets and turns whatever it leaves behind into an
 * abort. Run's constructor must come before any module code, since it binds the interface that
 * code calls. Files outlast a Run: WriteInput puts them in one folder that successive inputs
 * share. Failed checks end in Fail.
 */
#include "fuzz/fuzz_target.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "app/scene/scene.h"
#include "app/services/choosers.h"
#include "app/services/leak_report.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "host/host.h"

namespace ept_fuzz {
namespace {

struct Folder {
    std::filesystem::path path;
    pid_t owner = getpid();  // a forked child must not remove its parent's folder

    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ept-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) Fail("cannot make a work folder under the temporary folder");
        // mkdtemp has replaced the X's in pattern in place, so this is the real name.
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

Run::Run() {
    app::ResetHost();
    host::BindInterface(app::HostInterface());
    app::messages::SetEcho(false);
    app::choosers::SetAskTerminal(false);
    app::memory::SetCap(MemoryCap);
}

Run::~Run() {
    // Gathered before the reset below, so one report names all the leftovers.
    std::string leaks = app::ModuleLeftovers();
    if (app::memory::UnknownFrees() != 0) leaks += "the module freed blocks it did not hold\n";
    if (!app::scene::Documents().empty()) leaks += "documents still loaded\n";
    if (!leaks.empty()) Fail("left behind after the input:\n" + leaks);
    app::ResetHost();
}

const std::filesystem::path& WorkFolder() {
    // Removed at normal exit only: abort in Fail skips static destructors, so a failing input's
    // files stay.
    static const Folder folder;
    return folder.path;
}

std::filesystem::path WriteInput(std::string_view name, const uint8_t* data, std::size_t size) {
    const std::filesystem::path file = WorkFolder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes, so the check below also catches a late write error.
    out.close();
    if (!out) Fail("cannot write the input to " + file.string());
    return file;
}

void Fail(std::string_view what) {
    // The precision bounds the print, as a string_view need not end in a null.
    std::fprintf(stderr, "ept fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    abort();
}

}  // namespace ept_fuzz
