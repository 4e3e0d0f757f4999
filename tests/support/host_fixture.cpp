/*
 * Gives each host scenario its own folder on disk and a host reset before and after it. SetUp
 * binds the module-side code to the host's table, which the text and path helpers rely on, and
 * TearDown checks what the module still holds before resetting again. The byte helpers work in
 * binary mode, so contents pass through unchanged.
 */
#include "tests/support/host_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/services/choosers.h"
#include "app/services/leak_report.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "host/host.h"

namespace ept_test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ept-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a mutable
    // string and is copied to path_ only afterwards.
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::MakeFolder(std::string_view name) const {
    std::filesystem::path folder = File(name);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path TempDir::WriteBytes(std::string_view name, std::string_view bytes) const {
    std::filesystem::path file = File(name);
    std::filesystem::create_directories(file.parent_path());
    WriteFileBytes(file, bytes);
    return file;
}

std::string TempDir::ReadBytes(std::string_view name) const { return ReadFileBytes(File(name)); }

bool TempDir::Exists(std::string_view name) const { return std::filesystem::exists(File(name)); }

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that could not be opened leaves the stream failed, so the iterators meet at once and
    // the result is empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

host::Path ModulePath(const std::filesystem::path& name) { return host::Path(ModuleText(name.string())); }

// A string_view need not end in a null character, so the copy supplies one for c_str.
host::Text ModuleText(std::string_view utf8) { return host::Text(std::string(utf8).c_str()); }

void HostTest::SetUp() {
    app::ResetHost();
    host::BindInterface(app::HostInterface());
    app::messages::SetEcho(false);
    app::choosers::SetAskTerminal(false);
}

// Both checks must read the host's state before ResetHost. They are EXPECTs, so a failed one still
// lets the reset run.
void HostTest::TearDown() {
    EXPECT_EQ(app::ModuleLeftovers(), "") << "the module left behind what it was given";
    EXPECT_EQ(app::memory::UnknownFrees(), 0u) << "the module freed blocks it did not hold";
    app::ResetHost();
}

}  // namespace ept_test
