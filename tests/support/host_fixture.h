// The fixture of host scenarios: a fresh host bound for module code, quiet messages, a temporary
// folder, and a check that the module gave back everything it took.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/path.h"
#include "host/text.h"

namespace ept_test {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // name relative to the folder; sub-folders are made as needed.
    std::filesystem::path File(std::string_view name) const { return path_ / name; }
    std::filesystem::path MakeFolder(std::string_view name) const;
    std::filesystem::path WriteBytes(std::string_view name, std::string_view bytes) const;
    std::string ReadBytes(std::string_view name) const;  // "" when missing
    bool Exists(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// Whole-file helpers for any path.
std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);
// The names in folder (files and folders alike), sorted; none when it cannot be listed.
std::vector<std::string> Entries(const std::filesystem::path& folder);

// Module-side values from host strings (the fixture must be set up).
host::Path ModulePath(const std::filesystem::path& name);
host::Text ModuleText(std::string_view utf8);

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir temp;
};

}  // namespace ept_test

using ept_test::HostTest;
