// Names from documents, scenes and folders through ept: every one that becomes part of a file name
// passes the gate (made one component, or refused in one line), and no line ept check or ept export
// prints carries a raw control byte of a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ept_program.h"
#include "tests/support/host_fixture.h"
#include "tests/support/square_cache.h"

namespace {

using namespace ept_test;
namespace fs = std::filesystem;

std::vector<std::string> Everything(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes below 0x20 but the line ends, and DEL.
bool HoldsRawControl(const std::string& text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

class EptNamesTest : public EptTest {};

// Each OBJ object's name gives its folder and its files' names: made safe, or passed over with its
// reason when no folder or file of its own can have it; never a file outside the target.
TEST_F(EptNamesTest, ConvertAllObjectsGivesEveryObjectAFolderOfItsOwnOrSaysWhyNot) {
    const std::string tooLong(251, 'n');  // with "_0001.ept", past 255 bytes
    const struct {
        std::string object;
        std::vector<std::string> written;  // under the target
        std::string skipped;               // the reason in the summary
    } cases[] = {
        {"../../x", {".._.._x", ".._.._x/.._.._x_0001.ept"}, ""},
        {"a/b:c", {"a_b_c", "a_b_c/a_b_c_0001.ept"}, ""},
        {"..", {}, "its name gives no folder of its own"},
        {tooLong, {}, "its name is too long for a file name"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.substr(0, 20));
        const fs::path frames = temp.MakeFolder("frames" + std::to_string(round));
        const fs::path target = temp.File("target" + std::to_string(round++));
        WriteFileBytes(frames / "walk_0001.obj", "o " + c.object + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
        const EptOutcome converted =
            Run("convert " + Quoted(frames.string()) + " " + Quoted(target.string()) + " --all-objects");
        EXPECT_EQ(converted.exitCode, c.skipped.empty() ? 0 : 1) << converted.err;
        EXPECT_EQ(Everything(target), c.written);
        if (!c.skipped.empty()) {
            EXPECT_NE(converted.err.find(c.skipped), std::string::npos) << converted.err;
        }
    }
    for (const std::string& entry : Everything(temp.Path()))
        EXPECT_TRUE(entry.starts_with("frames") || entry.starts_with("target") || entry.starts_with("ept."))
            << entry << " written outside its target";
}

// Names holding a bell or a line break, in a folder ept check reads and in a group ept export writes.
TEST_F(EptNamesTest, CheckAndExportPrintNoRawControlByte) {
    const fs::path folder = temp.MakeFolder("cache");
    for (const char* name : {"flag_0000.ept", "flag_x\a.ept", "a\nb_1.ept", "c_\x1b[2J.ept"})
        WriteFileBytes(folder / name, SquarePointFile(0));
    for (const char* options : {"", "--json "}) {
        const EptOutcome checked = Run(std::string("check ") + options + Quoted(folder.string()));
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_FALSE(HoldsRawControl(checked.out)) << checked.out;
        EXPECT_FALSE(HoldsRawControl(checked.err)) << checked.err;
    }

    WriteFileBytes(temp.File("group.obj"), "o bell\a\nv 0 0 0\no esc\x1b[2J\nv 1 1 1\n");
    const EptOutcome exported = Run("export " + Quoted(temp.File("group.obj").string()) + " --all -o " +
                                    Quoted(temp.File("out").string()));
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("/bell\\x07.ept\": 1 point"), std::string::npos) << exported.out;
    EXPECT_FALSE(HoldsRawControl(exported.out)) << exported.out;
    EXPECT_FALSE(HoldsRawControl(exported.err)) << exported.err;
    const EptOutcome missing = Run("export " + Quoted(temp.File("group.obj").string()) + " --object " +
                                   Quoted("bell\a!") + " -o x.ept");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(HoldsRawControl(missing.err)) << missing.err;
}

}  // namespace
