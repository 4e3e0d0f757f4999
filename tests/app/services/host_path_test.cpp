// Paths as the module sees them (host::Path over the table) and at the table's own edges.
#include <gtest/gtest.h>

#include <string>

#include "app/services/table.h"
#include "app/services/values.h"
#include "host/path.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ModulePath;
using ept_test::ModuleText;
using host::Path;

// Checks path handling through host::Path, the module's wrapper over the host's function table,
// and then through the raw table where null handles are allowed. Most tests run a table of literal
// paths: ModulePath builds the path, one operation is applied, and Name reads the stored string
// back from the handle for an exact comparison. The operations work on the string alone, so none
// of the paths has to exist on disk. Results that come back as raw handles are adopted by a Path,
// which then owns them.
std::string Name(const Path& path) { return app::PathString(path.Handle()); }

class PathTest : public HostTest {};

TEST_F(PathTest, SplitsIntoFolderPartAndLastComponentAsOnPosix) {
    struct Case {
        const char* path;
        const char* folder;
        const char* last;
    };
    // The split is at the last slash. A run of slashes there is dropped from the folder, so a//b
    // gives a and b, but the root keeps its slash, so /a gives / and a. A trailing slash means an
    // empty last component.
    const Case cases[] = {
        {"/x/a.ept", "/x", "a.ept"}, {"a.ept", "", "a.ept"}, {"/a", "/", "a"},    {"/", "/", ""},
        {"x/y/", "x/y", ""},         {"a//b", "a", "b"},     {"../a", "..", "a"}, {"", "", ""},
        {"/x.d/a", "/x.d", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Path path = ModulePath(c.path);
        EXPECT_EQ(Name(path.FolderPart()), c.folder);
        EXPECT_EQ(Name(path.FileNamePart()), c.last);
    }
}

TEST_F(PathTest, JoinAndSetLastComponent) {
    struct Case {
        const char* folder;
        const char* component;
        const char* joined;
    };
    // A slash is added when the folder is not empty and does not already end in one. An empty
    // component follows the same rule, so x joined with nothing becomes x/, while two empty parts
    // stay empty.
    const Case joins[] = {
        {"", "a.ept", "a.ept"}, {"/x", "a", "/x/a"}, {"/x/", "a", "/x/a"},
        {"/", "a", "/a"},       {"x", "", "x/"},     {"", "", ""},
    };
    for (const Case& c : joins) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.component);
        EXPECT_EQ(Name(ModulePath(c.folder).Join(ModulePath(c.component))), c.joined);
    }

    // Here the folder field holds the whole path to change and joined the expected result. Text
    // after the last slash is replaced; /x/ has nothing there, so the new name is simply added.
    const Case replacements[] = {
        {"/x/a.ept", "b.obj", "/x/b.obj"},
        {"a.ept", "b", "b"},
        {"", "b", "b"},
        {"/a", "b", "/b"},
        {"/x/", "b", "/x/b"},
    };
    for (const Case& c : replacements) {
        SCOPED_TRACE(std::string(c.folder) + " <- " + c.component);
        Path path = ModulePath(c.folder);
        path.SetLastComponent(ModulePath(c.component));
        EXPECT_EQ(Name(path), c.joined);
    }
}

// The suffix belongs to the last component and is the text after its last ".", also in a name that
// starts with a dot or is made of dots.
TEST_F(PathTest, SuffixSetRemoveAndTest) {
    struct Case {
        const char* path;
        bool hasEpt;
        const char* withEpt;
        const char* withoutSuffix;
    };
    // Setting a suffix cuts at the last dot of the last component and then adds a dot and the new
    // text. For the name made of two dots, that leaves one dot, and adding .ept gives ..ept. In
    // /x.d/a the dot belongs to the folder, so nothing is cut.
    const Case cases[] = {
        {"a.obj", false, "a.ept", "a"},
        {"/x/a.ept", true, "/x/a.ept", "/x/a"},
        {"Cube", false, "Cube.ept", "Cube"},
        {"Cube.1", false, "Cube.ept", "Cube"},
        {"a.tar.ept", true, "a.tar.ept", "a.tar"},
        {"a.b.c", false, "a.b.ept", "a.b"},
        {"a.EPT", false, "a.ept", "a"},  // exact, as Linux names are
        {"a.ept2", false, "a.ept", "a"},
        {"/x.d/a", false, "/x.d/a.ept", "/x.d/a"},
        {".hidden", false, ".ept", ""},
        {".ept", true, ".ept", ""},
        {"/a/.ept", true, "/a/.ept", "/a/"},
        {".a.obj", false, ".a.ept", ".a"},
        {".", false, ".ept", ""},
        {"..", false, "..ept", "."},
        {"a.", false, "a.ept", "a"},
        {"", false, ".ept", ""},
        {"x/", false, "x/.ept", "x/"},
    };
    const host::Text ept = ModuleText("ept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ModulePath(c.path).HasSuffix(ept), c.hasEpt);
        Path set = ModulePath(c.path);
        set.SetSuffix(ept);
        EXPECT_EQ(Name(set), c.withEpt);
        // Whatever the starting path, even an empty one, setting a suffix must make the test for
        // it true.
        EXPECT_TRUE(set.HasSuffix(ept));
        Path removed = ModulePath(c.path);
        removed.RemoveSuffix();
        EXPECT_EQ(Name(removed), c.withoutSuffix);
    }
    // A trailing dot means the suffix is present but empty; with no dot there is no suffix at all,
    // which is a different answer.
    EXPECT_TRUE(ModulePath("a.").HasSuffix(ModuleText("")));
    EXPECT_FALSE(ModulePath("a").HasSuffix(ModuleText("")));
}

// File names are bytes: a name that is not UTF-8 goes through texts and back unchanged.
TEST_F(PathTest, NamesThatAreNotUtf8KeepTheirBytesThroughTexts) {
    // 0xE9 before a slash, and 0xFF and 0xFE anywhere, cannot be valid UTF-8. Replacing them with
    // a substitute character would make the path name another file.
    const std::string folder = "/data/caf\xE9/\xFF\xFE";
    const Path path = ModulePath(folder + "/walk_1.ept");
    EXPECT_EQ(Name(path), folder + "/walk_1.ept");
    EXPECT_EQ(Name(path.FolderPart()), folder);
    EXPECT_EQ(Name(Path(path.ToText())), folder + "/walk_1.ept");
    EXPECT_EQ(Name(Path(path.FolderPart().ToText()).Join(ModulePath("x.obj"))), folder + "/x.obj");
}

TEST_F(PathTest, EqualityIsExact) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Paths are compared as strings: no case folding, no removal of ./ and no dropping of a
    // trailing slash.
    const Case cases[] = {
        {"/x/a.ept", "/x/a.ept", true},
        {"a.ept", "a.EPT", false},
        {"a", "./a", false},
        {"a/", "a", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " == " + c.b);
        EXPECT_EQ(ModulePath(c.a) == ModulePath(c.b), c.equal);
    }
}

TEST_F(PathTest, TextRoundTripKeepsMultiByteNames) {
    const char* name = "/tmp/\xC3\xBC/\xE6\x97\xA5.ept";
    const Path path = ModulePath(name);
    EXPECT_EQ(Name(path), name);
    const host::Text text = path.ToText();
    // The same name takes 15 bytes (5 + 3 + 7), so a length counted in bytes would fail here.
    EXPECT_EQ(text.Length(), 12);  // "/tmp/", "ü/", "日.ept"
    EXPECT_EQ(app::TextString(text.Handle()), name);
    EXPECT_EQ(Name(path.FileNamePart()), "\xE6\x97\xA5.ept");
}

TEST_F(PathTest, NullHandlesActAsEmpty) {
    const EptHostInterface& table = *app::HostInterface();
    EXPECT_NE(table.PathIsEmpty(nullptr), 0);
    Path empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_NE(table.PathEquals(nullptr, empty.Handle()), 0);
    // An empty path has no dot, so it lacks even the empty suffix, and a null handle must answer
    // the same.
    EXPECT_EQ(table.PathHasSuffix(nullptr, ModuleText("").Handle()), 0);

    // The table hands its caller a new handle. Adopt makes the Path its owner, so the test does
    // not call PathDestroy on it.
    Path joined = Path::Adopt(table.PathJoin(nullptr, ModulePath("a.ept").Handle()));
    EXPECT_EQ(Name(joined), "a.ept");
    Path folder = Path::Adopt(table.PathFolderPart(nullptr));
    EXPECT_TRUE(folder.IsEmpty());

    Path path = ModulePath("/x/a.obj");
    // A null suffix is an empty one: .obj is cut but the dot is still written. The next calls then
    // empty the last component and finally the whole path.
    table.PathSetSuffix(path.Handle(), nullptr);
    EXPECT_EQ(Name(path), "/x/a.");
    table.PathSetLastComponent(path.Handle(), nullptr);
    EXPECT_EQ(Name(path), "/x/");
    table.PathAssign(path.Handle(), nullptr);
    EXPECT_TRUE(path.IsEmpty());
    // A null target has nothing to change or free, so these calls must simply return.
    table.PathSetSuffix(nullptr, nullptr);
    table.PathRemoveSuffix(nullptr);
    table.PathDestroy(nullptr);
}

}  // namespace
